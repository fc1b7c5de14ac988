#pragma once
// Articles (TB_ARTIGO) with their two sub-lists: the raw-material
// composition (TB_MATERIA_PRIMA_ARTIGO, percentages summing to at most 100,
// kept in TOTAL_PERC) and up to three finishes (TB_ACABAMENTO_ARTIGO).
// Lines are added only to a saved article (browse state).

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

#include "platform/core/Decimal.h"
#include "platform/dataset/Chain.h"

class QLabel;
class QTabWidget;

class TfrmCadArtigo : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadArtigo(QWidget *parent = nullptr);
    ~TfrmCadArtigo() override;

    // Article panel.
    tramel::widgets::DBEdit *DBE_CODIGO = nullptr, *DBE_NOME = nullptr, *DBE_COMPOSICAO = nullptr,
                            *DBE_LARGURA = nullptr, *DBE_GRAMATURA = nullptr, *DBE_TUBULAR = nullptr,
                            *DBE_FELPAR = nullptr, *DBE_CORTA_AUREOLAS = nullptr, *DBE_GRUPO = nullptr,
                            *DBE_NOME_GRUPO = nullptr, *DBE_RESPONSAVEL = nullptr;
    QTabWidget *PageControl1 = nullptr;

    // Composition.
    QString Acao;
    tramel::widgets::DBEdit *DBE_TOTAL_PERC = nullptr;
    QFrame *P_PRODUTOS = nullptr;
    tramel::widgets::DBEdit *DBE_MATERIA = nullptr, *DBE_NOME_MATERIA = nullptr, *DBE_PERC_FIO = nullptr;
    QPushButton *BB_NOVO2 = nullptr, *BB_ALTERAR2 = nullptr, *BB_CANCELAR2 = nullptr, *BB_GRAVAR2 = nullptr,
                *BB_EXCLUIR2 = nullptr;
    tramel::widgets::DBGrid *gridMateria = nullptr;

    // Finishes.
    QString TpAcab;
    QFrame *P_ACABAMENTO = nullptr;
    tramel::widgets::DBEdit *DBE_ACABAMENTO = nullptr, *DBE_NOME_ACABAMENTO = nullptr;
    QPushButton *BB_INCLUIR_ACAB = nullptr, *BB_EDIT_ACAB = nullptr, *BB_CANC_ACAB = nullptr,
                *BB_GRAVAR_ACAB = nullptr, *BB_EXC_ACAB = nullptr;
    tramel::widgets::DBGrid *gridAcabamento = nullptr;

    void GerenciaBotoes() override;
    void GerenciaBotoes2();
    void GerenciaBotoes3();

    // Composition lines.
    void IncluirMateria();
    void AlterarMateria();
    bool SalvarMateria();
    void CancelarMateria();
    void ExcluirMateria();
    // Finish lines.
    void IncluirAcabamento();
    void AlterarAcabamento();
    bool SalvarAcabamento();
    void CancelarAcabamento();
    void ExcluirAcabamento();

protected:
    void AbreDados() override;
    bool ValidaGravacao() override;
    bool PodeExcluir() override;
    void ExecutaPesquisa() override;
    bool registroPendente() const override;
    bool emEdicao(QWidget *w) const override;

private:
    void CancelaLinha(tramel::dataset::ClientDataSet *d);
    void montaComposicao(QWidget *page);
    void montaAcabamentos(QWidget *page);
    bool checaFlag(tramel::widgets::DBEdit *e);
    bool saiMateria();
    bool saiAcabamento();
    bool materiaJaInclusa(qint64 materia);
    // Sum of the saved composition percentages of the current article.
    tramel::Decimal somaSalva();
    // Writes TOTAL_PERC into the article; false (message shown) when refused.
    bool gravaTotal(const tramel::Decimal &total);
    // Writes back a composition line as it was (the values of every field)
    // after its total could not be saved; `inserida`: the line was new and
    // is deleted instead.
    void desfazLinha(bool inserida, const QVariant &chave, const QVariantList &antes);
    qint64 artigoAtual();

    tramel::Decimal m_percAnterior;   // the line's percentage before "Alterar"
    qint64 m_materiaAnterior = 0;     // and its raw material
    qint64 m_acabAnterior = 0;        // the finish line's finish before "Alterar"
    tramel::dataset::Chain m_busca;   // raw materials offered by the search
    tramel::dataset::Chain m_buscaAcab;
};

extern TfrmCadArtigo *frmCadArtigo;
