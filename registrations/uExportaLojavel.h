#pragma once
// Exchange files of clients and sales representatives for the point-of-sale
// program: fixed-width lines in cp1252 ended by CR LF, written into the
// folder of the EXPORTA setting.
//
// The folder text is a plain prefix of the file name (no separator added):
// "C:\\LOJAVEL\\" + "CLIENTE.TXT". The configuration editor stores the folder
// with its trailing separator.
//
//   ClienteLojavel c = clienteAtual(DM->cdsCliente);
//   WriteResult r = gravaArquivoLojavel(DM->EXPORTA, kArquivoClientes, linhaCliente(c));

#include "platform/core/Decimal.h"
#include "platform/text/FixedWidth.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace tramel::dataset { class ClientDataSet; }

namespace tramel::registrations {

inline const QString kArquivoClientes = QStringLiteral("CLIENTE.TXT");
inline const QString kArquivoVendedores = QStringLiteral("VENDEDOR.TXT");

// Shown by the export buttons when no exchange folder is configured (a save
// then writes no exchange file at all).
inline const QString kExportaNaoConfigurada =
    QStringLiteral("Pasta de exportação não configurada (EXPORTA em PAF_ECF.INI).");

// Bytes per record, line break excluded.
inline constexpr int kLarguraCliente = 752;
inline constexpr int kLarguraVendedor = 36;

// The columns of a client that go into CLIENTE.TXT.
struct ClienteLojavel {
    QString id;              // ID_CLIENTE as text
    QString tpCliente;       // "Fisica" -> 'F', anything else -> 'J'
    QString rSocial, fantasia;
    QDate dtCadastro, dtNascimento;
    QString telefone, celular, email;
    QString endereco, numero, complemento, bairro, cidade, uf, cep;
    QString inscRg, cnpjCpf, obs;
    std::optional<Decimal> limite; // nullopt when NULL
};

struct VendedorLojavel {
    QString id;   // ID_VENDEDOR as text
    QString nome;
};

// One record followed by CR LF (kLarguraCliente + 2 bytes).
QByteArray linhaCliente(const ClienteLojavel &c);
// One record followed by CR LF (kLarguraVendedor + 2 bytes).
QByteArray linhaVendedor(const VendedorLojavel &v);

// The credit limit in cents as the file carries it: the value shown with
// "###,###0.00" without '.' and ',', zero-padded to 10 (the last 10 digits
// when longer). NULL and zero both give "0000000000".
QString limiteEmCentavos(const std::optional<Decimal> &limite);

// The current record of a client / representative dataset.
ClienteLojavel clienteAtual(tramel::dataset::ClientDataSet *cds);
VendedorLojavel vendedorAtual(tramel::dataset::ClientDataSet *cds);

// The path of an exchange file: folder text + file name, as a prefix.
QString caminhoLojavel(const QString &exporta, const QString &arquivo);

// Writes (replaces) the file; the old file stays when the write fails.
tramel::text::WriteResult gravaArquivoLojavel(const QString &exporta, const QString &arquivo,
                                              const QByteArray &conteudo);

// The file with the current record only.
tramel::text::WriteResult exportaClienteAtual(tramel::dataset::ClientDataSet *cds, const QString &exporta);
tramel::text::WriteResult exportaVendedorAtual(tramel::dataset::ClientDataSet *cds, const QString &exporta);
// The file with every record of the dataset, first to last; the dataset is
// left on its last record.
tramel::text::WriteResult exportaTodosClientes(tramel::dataset::ClientDataSet *cds, const QString &exporta);
tramel::text::WriteResult exportaTodosVendedores(tramel::dataset::ClientDataSet *cds, const QString &exporta);

// Runs one of the writers above on the exchange folder of the seat (DM->EXPORTA)
// and shows a failure. Without a folder nothing is written; `avisaSemPasta`
// then says so (the send-all buttons) instead of staying silent (after a save).
using EscritorLojavel = tramel::text::WriteResult (*)(tramel::dataset::ClientDataSet *, const QString &);
void exportaNaPasta(EscritorLojavel escritor, tramel::dataset::ClientDataSet *cds, bool avisaSemPasta);

// The export buttons ("Eviar Todos" on clients, "Enviar Todos" on sales
// representatives) are shown only to the maintenance operator, named by the
// key OPERADOR_ENVIO of section [LOJAVEL] in PAF_ECF.INI (default "SUPORTE").
QString operadorEnvio();
// The name of the operator logged in (data/uSessao.h).
QString operadorLogado();
// True when the logged-in operator is the maintenance operator (case and
// surrounding blanks ignored; an empty name never matches).
bool podeEnviarTodos();

} // namespace tramel::registrations
