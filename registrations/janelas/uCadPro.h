#pragma once
// Products (TB_PRODUTO) on four pages: the registration, its taxes, its
// CFOPs and its alternative bar codes (TB_BARRAS). The number is allocated
// within the group when the group is chosen; the bar code is checked (or
// generated) and drawn; every save rewrites PRODUTOS.TXT with the product.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;

namespace tramel::widgets { class DBLookupComboBox; }

class TfrmCadPro : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadPro(QWidget *parent = nullptr);
    ~TfrmCadPro() override;

    QString InsertEdit;  // "Insert" / "Edit"
    QString CodBarraOld; // the bar code before "Alterar"

    QTabWidget *PageControl1 = nullptr;
    QWidget *TS_CADASTRO = nullptr, *TS_TRIBUTOS = nullptr, *TS_CFOP = nullptr, *TS_ALTERNATIVOS = nullptr;

    // "Cadastro".
    tramel::widgets::DBEdit *DBE_GRUPO = nullptr, *DBE_ID_PRODUTO = nullptr, *DBE_DESCRICAO = nullptr,
                            *DBE_FORNECEDOR = nullptr, *DBE_NOME_FORNECEDOR = nullptr, *DBE_UNIDADE = nullptr,
                            *DBE_EMBALAGEM = nullptr, *DBE_REFERENCIA = nullptr, *DBE_VL_CUSTO = nullptr,
                            *DBE_MARGEM = nullptr, *DBE_VENDA1 = nullptr, *DBE_VENDA2 = nullptr,
                            *DBE_ESTOQ_MIN = nullptr, *DBE_CD_BARRA = nullptr, *DBE_NCM = nullptr,
                            *DBE_DESC_NCM = nullptr, *DBE_BALANCA = nullptr, *DBE_ATIVO = nullptr,
                            *DBE_DT_ULT_COMPRA = nullptr, *DBE_DT_ULT_VENDA = nullptr;
    QPushButton *BTN_NCM = nullptr;
    QGroupBox *GB_CODBARRA = nullptr; // "Cód. de Barra do Produto"
    QLabel *IMG_CODBARRA = nullptr;   // the symbol drawn from CD_BARRA
    QLabel *lblGrupo = nullptr;       // "Produto do Grupo :" + the group's name

    // "Tributos".
    tramel::widgets::DBLookupComboBox *lkpOrigem = nullptr, *lkpCST = nullptr, *lkpCSOSN = nullptr,
                                      *lkpPIS = nullptr, *lkpCOFINS = nullptr, *lkpIPI = nullptr;
    QComboBox *cbTipoAliquota = nullptr;
    tramel::widgets::DBEdit *DBE_ALIQUOTA = nullptr, *DBE_MVA = nullptr, *DBE_ALIQUOTA_OUTROS = nullptr,
                            *DBE_MVA_OUTROS = nullptr, *DBE_ALIQ_PIS = nullptr, *DBE_ALIQ_COFINS = nullptr,
                            *DBE_ALIQ_IPI = nullptr;

    // "CFOP".
    tramel::widgets::DBLookupComboBox *lkpCFOPDentro = nullptr, *lkpCFOPFora = nullptr;

    // "Códigos Alernativos(Similar)".
    tramel::widgets::DBEdit *DBE_COD_ALTERNATIVO = nullptr;
    QPushButton *BB_INCLUIR_ALTERNATIVO = nullptr, *BB_EXCLUIR_ALTERNATIVO = nullptr,
                *BB_SALVAR_ALTERNATIVO = nullptr, *BB_CANCELAR_ALTERNATIVO = nullptr;
    tramel::widgets::DBGrid *gridBarras = nullptr;
    QLabel *lblProdutoAlternativo = nullptr;

    // Export buttons (maintenance operator only).
    QPushButton *btnEnviarTodos = nullptr, *btnEnviarAtual = nullptr;

    void GerenciaBotoes() override;
    void GerenCiaBotoes2();

    // The tax-type list shows the stored TIPO_ALIQ / ALIQUOTA.
    void MostraTipoAliquota();
    // The CST choice: tax type and inside rate from the CST.
    void EscolheCst();
    // Leaving the tax-type list: its letter and rate into the record.
    void GravaTipoAliquota();
    // Draws the current bar code.
    void DesenhaCodigoBarras();

    void IncluirAlternativo();
    bool SalvarAlternativo();
    void CancelarAlternativo();
    void ExcluirAlternativo();
    void EnviarTodos();

protected:
    void AbreDados() override;
    void ValoresPadrao() override;
    void AoAlterar() override;
    bool ValidaGravacao() override;
    void AposGravar(bool novo) override;
    bool ExcluiRegistro() override;
    void ExecutaPesquisa() override;
    bool registroPendente() const override;
    bool emEdicao(QWidget *w) const override;

private:
    void montaCadastro();
    void montaTributos();
    void montaCfop();
    void montaAlternativos();
    bool saiGrupo();
    bool saiFornecedor();
    bool saiReferencia();
    bool saiCusto();
    bool saiMargem();
    bool saiVenda(int qual);
    bool saiCodigoBarras();
    bool saiNcm();
    bool pesquisaNcm();
    bool checaCodigoBarras(const QString &codigo);
    bool exigido(bool vazio, const QString &mensagem, QWidget *pagina, QWidget *campo);
    void produtoMudou();
    qint64 m_numeroSalvo = 0, m_grupoSalvo = 0;
};

extern TfrmCadPro *frmCadPro;
