#pragma once
// What the client, supplier, carrier and sales-representative forms share
// beyond the registration pattern: the document checks (duplicate, no
// number, check digits), the address by postal code, the city picked by
// state, the state box, and a save whose failure text can differ for an
// edited record.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"
#include "registrations/uPessoasComum.h"

#include <functional>

class QFrame;
class QToolButton;

namespace tramel::widgets { class DBComboBox; class DBEdit; }

namespace tramel::registrations {

// The municipality picker of a state (the search box "Municipios" over the
// state's municipalities). On a choice, and while `cds` is being edited,
// writes CODIGO_MUNIC and the name into `campoCidade`; true then.
bool EscolheMunicipio(tramel::dataset::ClientDataSet *cds, const QString &uf, const QString &campoCidade);

class TfrmCadPessoa : public TfrmCadastroBase
{
    Q_OBJECT
public:
    // `falhaAlterar`: the message of a failed save of an edited record.
    // `marcaCancelar`: pressing "Cancelar" sets Tipo to "Cancelar".
    TfrmCadPessoa(const ConfigCadastro &cfg, const QString &falhaAlterar, bool marcaCancelar, QWidget *parent);

    // The save of the pattern with this form's failure texts. Hides the
    // base's; the "Salvar" button calls this one.
    bool Salvar();

    enum class Documento { Cpf, Cnpj };
    struct RegraDocumento {
        Documento tipo = Documento::Cnpj;
        QString sqlDuplicado;    // one bound parameter: the document as stored
        QString tituloDuplicado; // first line of the duplicate message
        bool descartaDuplicado = true; // a duplicate discards the new record
        bool exigeDigitos = true;      // "Nenhum Número Informado..." when empty
    };
    // The exit check of a document box; false when refused (focus back).
    bool ChecaDocumento(tramel::widgets::DBEdit *box, const RegraDocumento &regra);

    // Leaving the postal-code box: asks the service and fills the record by
    // `regra`; locks the state box when the state is known.
    ResultadoCep SaiCep(const std::function<ResultadoCep(tramel::dataset::ClientDataSet *, const tramel::web::CepResult &)> &regra);

    // The same as an exit check: a state known sends the focus to
    // `comEstado`, an address without one to the state box.
    bool SaiCepPara(const std::function<ResultadoCep(tramel::dataset::ClientDataSet *, const tramel::web::CepResult &)> &regra,
                    QWidget *comEstado);

    // "Informe o Estado" when the state is empty; else the municipalities of
    // the state in the search box; the chosen one's code and name go into
    // the record. True when one was chosen.
    bool CidadePorEstado(const QString &campoUf, const QString &campoCidade, bool comDDD = false);
    // The exit check of the state box: the municipality picker, then the
    // focus to `proximo` when one was chosen; false while the state is empty.
    bool SaiEstadoPara(QWidget *proximo, const QString &campoUf = QStringLiteral("UF"),
                       const QString &campoCidade = QStringLiteral("CIDADE"), bool comDDD = false);

    tramel::widgets::DBComboBox *cbUF = nullptr;

    // The address and phone boxes of a person, with their panels when the
    // form lays them out the shared way (painelEndereco, painelTelefones);
    // a form that lays them out itself fills those it has.
    tramel::widgets::DBEdit *edtCEP = nullptr, *edtCODIGO_MUNIC = nullptr, *edtCIDADE = nullptr,
                            *edtENDERECO = nullptr, *edtNUMERO = nullptr, *edtCOMPLEMENTO = nullptr,
                            *edtBAIRRO = nullptr, *edtTELEFONE = nullptr, *edtCELULAR = nullptr,
                            *edtWHATSAPP = nullptr;
    QFrame *pnlEndereco = nullptr, *pnlTelefones = nullptr;

protected:
    // A document box with its lookup button "..." beside it, one row of
    // `painel` captioned `rotulo`; `linha` gets the row's widget.
    tramel::widgets::DBEdit *caixaDocumento(QWidget *painel, const QString &rotulo, const QString &campo,
                                            const QString &objectName, const QString &nomeBotao, QToolButton **botao,
                                            QWidget **linha = nullptr);
    // The address panel "pnlEndereco": postal code, state, city code and
    // name (read-only), street, number, complement, district.
    void painelEndereco();
    // The CNPJ or CPF lookup dialog over this form's record (`chamador`: the
    // caller as the dialog names it), only while the record is edited; a
    // record filled sends the focus to `foco` (when given).
    void consultaCnpj(const QString &chamador, QWidget *foco);
    void consultaCpf(const QString &chamador, QWidget *foco);
    // The phones panel "pnlTelefones": the phone (landline or mobile), the
    // mobile, and the WhatsApp number, which starts as the mobile.
    void painelTelefones(const QString &rotuloTelefone);

    // Called after a successful save (export files).
    void AposGravar(bool novo) override;
    virtual void AposSalvar(bool novo) { Q_UNUSED(novo); }
    // Whether a successful save re-reads the dataset.
    virtual bool Releitura() const { return true; }

    // A state drop-down bound to `campo`.
    tramel::widgets::DBComboBox *comboUF(QWidget *panel, const QString &rotulo, const QString &campo,
                                         const QString &objectName);
    // Locks or opens the state box.
    void bloqueiaUF(bool bloqueia);

    // Runs `f` on focus-in of `w`.
    void aoEntrar(QWidget *w, std::function<void()> f);
    // A phone box that takes landlines and nine-digit mobiles: entering it
    // sets the mobile-length mask (only when the field is empty, with
    // `soVazio`); leaving it writes a number one digit shorter in the
    // landline form ("(19)3456-7890"). `comDDD`: with the area code.
    void campoTelefone(tramel::widgets::DBEdit *box, const QString &campo, bool soVazio, bool comDDD = true);
    bool eventFilter(QObject *o, QEvent *e) override;

    QString m_falhaAlterar;

private:
    QHash<QWidget *, std::function<void()>> m_entradas;
};

} // namespace tramel::registrations
