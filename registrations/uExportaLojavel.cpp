/*
 * Builds the point-of-sale exchange files. clienteAtual and vendedorAtual read the current dataset
 * record into plain structs. linhaCliente and linhaVendedor turn a struct into one fixed-width
 * line. gravaArquivoLojavel writes the lines under the EXPORTA prefix, replacing the whole file.
 * The exporta* writers combine these for one record or for every record. exportaNaPasta runs a
 * writer on the seat's folder. podeEnviarTodos compares the logged operator with the one named in
 * PAF_ECF.INI.
 */
#include "registrations/uExportaLojavel.h"

#include "data/uDM.h"
#include "data/uSessao.h"
#include "platform/ui/Messages.h"

#include "platform/config/IniFile.h"
#include "platform/config/Settings.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QWidget>

namespace tramel::registrations {

using tramel::dataset::ClientDataSet;
using tramel::text::FixedWidthLine;
using tramel::text::WriteResult;

namespace {

// A missing field gives an empty text rather than an error.
QString texto(ClientDataSet *cds, const char *name)
{
    tramel::dataset::Field *f = cds->findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

// A missing or NULL field gives an invalid QDate.
QDate data(ClientDataSet *cds, const char *name)
{
    tramel::dataset::Field *f = cds->findField(QString::fromLatin1(name));
    return f && !f->isNull() ? f->asDate() : QDate();
}


} // namespace

// Example: a limit of 1234.5 is shown as "1.234,50" or "1,234.50". Dropping both separators leaves
// "123450", which pads to "0000123450".
QString limiteEmCentavos(const std::optional<Decimal> &limite)
{
    QString shown = limite ? tramel::formatFloat(QStringLiteral("###,###0.00"), *limite) : QString();
    shown.remove(QLatin1Char('.'));
    shown.remove(QLatin1Char(','));
    return tramel::text::zeroPad(shown, 10);
}

QByteArray linhaCliente(const ClienteLojavel &c)
{
    FixedWidthLine l;
    // The order and widths fix each column's byte position, so a changed width shifts every later
    // column. The two dates take the 16 bytes left between these widths and 752.
    l.text(c.id, 20)
        .text(c.tpCliente == QLatin1String("Fisica") ? u"F" : u"J", 1)
        .text(c.rSocial, 50)
        .text(c.fantasia, 30)
        .date(c.dtCadastro)
        .date(c.dtNascimento)
        .spaces(12)
        .spaces(12)
        .text(c.telefone, 14)
        .text(c.celular, 14)
        .text(c.email, 50)
        .text(c.endereco, 50)
        .text(c.numero, 6)
        .text(c.complemento, 30)
        .text(c.bairro, 30)
        .text(c.cidade, 30)
        .text(c.uf, 2)
        .text(c.cep, 9)
        .spaces(80)
        .text(c.inscRg, 20)
        .text(c.cnpjCpf, 20)
        .spaces(65)
        .text(c.obs, 80)
        .text(u"9", 1)
        .text(limiteEmCentavos(c.limite), 10)
        .spaces(16)
        .spaces(6)
        .spaces(30)
        .spaces(6)
        .spaces(30)
        .spaces(6)
        .spaces(6);
    return l.line();
}

QByteArray linhaVendedor(const VendedorLojavel &v)
{
    FixedWidthLine l;
    // The widths are 6 + 30, which is kLarguraVendedor (36).
    l.text(v.id, 6).text(v.nome, 30);
    return l.line();
}

ClienteLojavel clienteAtual(ClientDataSet *cds)
{
    ClienteLojavel c;
    c.id = texto(cds, "ID_CLIENTE");
    c.tpCliente = texto(cds, "TP_CLIENTE");
    c.rSocial = texto(cds, "R_SOCIAL");
    c.fantasia = texto(cds, "FANTASIA");
    c.dtCadastro = data(cds, "DT_CADASTRO");
    c.dtNascimento = data(cds, "DT_NASCIMENTO");
    c.telefone = texto(cds, "TELEFONE");
    c.celular = texto(cds, "CELULAR");
    c.email = texto(cds, "EMAIL");
    c.endereco = texto(cds, "ENDERECO");
    c.numero = texto(cds, "NUMERO");
    c.complemento = texto(cds, "COMPLEMENTO");
    c.bairro = texto(cds, "BAIRRO");
    c.cidade = texto(cds, "CIDADE");
    c.uf = texto(cds, "UF");
    c.cep = texto(cds, "CEP");
    c.inscRg = texto(cds, "INSC_RG");
    c.cnpjCpf = texto(cds, "CNPJ_CPF");
    c.obs = texto(cds, "OBS");
    // A missing or NULL VL_LIMITE leaves limite empty, which is written as ten zeros.
    if (tramel::dataset::Field *f = cds->findField(QStringLiteral("VL_LIMITE")); f && !f->isNull())
        c.limite = f->asDecimal();
    return c;
}

VendedorLojavel vendedorAtual(ClientDataSet *cds)
{
    return {texto(cds, "ID_VENDEDOR"), texto(cds, "NOME")};
}

QString caminhoLojavel(const QString &exporta, const QString &arquivo)
{
    return exporta + arquivo;
}

WriteResult gravaArquivoLojavel(const QString &exporta, const QString &arquivo, const QByteArray &conteudo)
{
    return tramel::text::writeFileSafely(caminhoLojavel(exporta, arquivo), conteudo);
}

WriteResult exportaClienteAtual(ClientDataSet *cds, const QString &exporta)
{
    // The file is replaced, so after this CLIENTE.TXT holds only the current client.
    return gravaArquivoLojavel(exporta, kArquivoClientes, linhaCliente(clienteAtual(cds)));
}

WriteResult exportaVendedorAtual(ClientDataSet *cds, const QString &exporta)
{
    return gravaArquivoLojavel(exporta, kArquivoVendedores, linhaVendedor(vendedorAtual(cds)));
}

WriteResult exportaTodosClientes(ClientDataSet *cds, const QString &exporta)
{
    QByteArray all;
    // Bound controls are frozen while the cursor walks from the first record, and released
    // afterwards. The starting position is not restored.
    cds->disableControls();
    cds->first();
    while (!cds->eof()) {
        all += linhaCliente(clienteAtual(cds));
        cds->next();
    }
    cds->enableControls();
    // An empty dataset writes an empty file over the old one.
    return gravaArquivoLojavel(exporta, kArquivoClientes, all);
}

WriteResult exportaTodosVendedores(ClientDataSet *cds, const QString &exporta)
{
    QByteArray all;
    cds->disableControls();
    cds->first();
    while (!cds->eof()) {
        all += linhaVendedor(vendedorAtual(cds));
        cds->next();
    }
    cds->enableControls();
    return gravaArquivoLojavel(exporta, kArquivoVendedores, all);
}

QString operadorEnvio()
{
    // The INI file is read again on every call, so edits take effect without a restart.
    tramel::config::IniFile ini(QDir(tramel::config::configDir()).filePath(QStringLiteral("PAF_ECF.INI")));
    return ini.readString(QStringLiteral("LOJAVEL"), QStringLiteral("OPERADOR_ENVIO"), QStringLiteral("SUPORTE"))
        .trimmed();
}

QString operadorLogado()
{
    return OperadorLogado().nm_Usuario;
}

bool podeEnviarTodos()
{
    const QString logado = operadorLogado().trimmed();
    const QString envio = operadorEnvio();
    // operadorEnvio is already trimmed. An empty name on either side never matches.
    return !logado.isEmpty() && !envio.isEmpty() && logado.compare(envio, Qt::CaseInsensitive) == 0;
}

void exportaNaPasta(EscritorLojavel escritor, tramel::dataset::ClientDataSet *cds, bool avisaSemPasta)
{
    // The folder is checked before the writer runs, so no file is written under a bare file name.
    if (DM->EXPORTA.isEmpty()) {
        if (avisaSemPasta)
            tramel::ui::showMessage(kExportaNaoConfigurada);
        return;
    }
    const auto r = escritor(cds, DM->EXPORTA);
    if (!r.ok)
        tramel::ui::showError(r.errorMessage);
}

} // namespace tramel::registrations
