#pragma once
// The note window whose rules are services (the dye-house programming and
// dyeing invoice): plain boxes read and written by the window, each save a
// call to a service. It holds what every such window has:
// - the title row with the note number (lblNrNota), the header button bar
//   BB_NOVO ... BB_SAIR (the finalize button and any extra ones named by
//   the window), the "Nota Fiscal" / "Lançadas" pages (PCUPOM, gridLancadas);
// - the item button bar BB_INCLUIR, BB_ALTERAR, BB_EXC, BB_CANC;
// - the current note (atual()), the re-read after a change, the buttons
//   enabled from Tipo and Tp_operacao;
// - the ladders of deleting a note or an item, finalizing, printing,
//   searching and the item's save question; the close guard.
// The window builds its boxes on formCabecalho() and its own item panel,
// places the item bar with barraItens(), and answers the hooks.

#include <QDialog>

#include <functional>
#include <optional>

#include "platform/dataset/Instrucoes.h"
#include "platform/report/Document.h"

class QBoxLayout;
class QFormLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace tramel::dataset { class ClientDataSet; class DataSource; }
namespace tramel::widgets { class DBGrid; }

namespace tramel::production {

struct ConfigNotaServico {
    QString objectName, titulo;
    QString botaoFinalizar = QStringLiteral("BB_FINALIZAR");
    // Buttons between "&Finalizar" and "Sai&r": caption and objectName.
    QList<QPair<QString, QString>> botoesExtras;
    // The notes, their key, the datasets that follow the note shown (the
    // first one: its items) and the item key.
    tramel::dataset::ClientDataSet *cds = nullptr;
    tramel::dataset::DataSource *ds = nullptr;
    QString campoChave;
    QList<tramel::dataset::ClientDataSet *> detalhes;
    QString campoChaveItem;
    // The item delete question and the answer to a "no".
    QString excluirItem, itemNaoExcluido;
    // The search box: its table key, tables, search fields, key field,
    // caption, and three columns (caption, field, width).
    struct Pesquisa {
        QString tbPesquisa, tabela, campoBusca, campoBusca2, campoBusca3, campoChave, legenda;
        struct Coluna {
            QString titulo, campo;
            int largura;
        };
        QList<Coluna> colunas;
    } pesquisa;
};

class TfrmNotaServicoBase : public QDialog
{
    Q_OBJECT
public:
    TfrmNotaServicoBase(const ConfigNotaServico &cfg, QWidget *parent = nullptr);

    QString Tipo;        // "Insert" / "Edit" / "" of the header
    QString Tp_operacao; // "Insert" / "Edit" / "" of the item

    // The note shown (0: none).
    qint64 atual() const;

    virtual void Incluir() = 0;
    virtual void Alterar() = 0;
    virtual bool Gravar() = 0;
    virtual void Cancelar() = 0;
    virtual void Excluir() = 0;
    virtual void IncluirItem() = 0;
    virtual void AlterarItem() = 0;
    virtual void CancelarItem() = 0;
    void ExcluirItem();
    void Finalizar();
    void Imprimir();
    void Pesquisar();
    virtual void GerenciaBotoes();

    // Escape closes the window as "Sai&r" does: never while a note is being typed.
    void reject() override;

    QPushButton *BB_NOVO, *BB_EDITAR, *BB_GRAVAR, *BB_CANCELAR, *BB_EXCLUIR, *BB_PESQUISAR, *BB_IMPRIMIR, *BB_SAIR;
    QPushButton *BB_INCLUIR = nullptr, *BB_ALTERAR = nullptr, *BB_EXC = nullptr, *BB_CANC = nullptr;
    QFrame *PCUPOM;
    QFrame *p_item = nullptr;
    QTabWidget *PageControl1;
    tramel::widgets::DBGrid *gridLancadas;
    QLabel *lblNota;

protected:
    // --- hooks ---
    // Shows the note atual() (or clears the boxes when there is none).
    virtual void carregaAtual() = 0;
    // After the first show's read.
    virtual void aoMostrar() {}
    // A note or item being typed: closing is refused.
    virtual bool pendente() const { return !Tipo.isEmpty(); }
    virtual tramel::dataset::Resultado finaliza(qint64 id) = 0;
    virtual tramel::dataset::Resultado excluiItem(qint64 idItem) = 0;
    virtual tramel::report::Document documento(qint64 id) = 0;

    // --- building ---
    QVBoxLayout *raiz() const { return m_raiz; }
    QFormLayout *formCabecalho() const { return m_form; }
    QPushButton *botaoFinalizar() const { return m_finalizar; }
    QPushButton *botaoExtra(const QString &objectName) const;
    // The item button bar, added to `l`.
    void barraItens(QBoxLayout *l);
    // A table the user picks a row from (a panel's list): whole rows, read-only.
    static QTableWidget *tabelaEscolha(const QString &objectName, const QStringList &titulos);
    // Fills such a table, the first row selected.
    static void preencheTabela(QTableWidget *t, const QList<QStringList> &linhas);

    // --- ladders ---
    // Re-reads the notes (keeping `manter` current when given), the
    // datasets that follow them, and shows the current one.
    void recarrega(qint64 manter);
    // The note delete question; a "no" says "Registro Não Excluído".
    bool confirmaExclusao();
    // The outcome of a delete: its message when refused; the notes re-read.
    void aposExclusao(const tramel::dataset::Resultado &r);
    // The item save question (insert or alteration); a "no" says "Registro
    // não salvo" and drops the item.
    bool confirmaItem(bool novo);
    // After an item was saved: the notes re-read and, for a new one, the next item.
    void aposSalvarItem(bool novo);
    // The row of the code typed in `codigo` read by `sql` (the code bound);
    // an unknown code says `aviso` (the attention box), clears `codigo` and
    // `nome` and opens `escolhe`: a code picked is looked up in turn. Empty
    // when nothing was found nor picked.
    QVector<QVariant> buscaCodigo(QLineEdit *codigo, QLineEdit *nome, const QString &sql, const QString &aviso,
                                  const std::function<std::optional<qint64>()> &escolhe);

    bool mostrado() const { return m_mostrado; }

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

    ConfigNotaServico m_cfg;

private:
    QVBoxLayout *m_raiz;
    QFormLayout *m_form;
    QPushButton *m_finalizar;
    bool m_mostrado = false;
};

} // namespace tramel::production
