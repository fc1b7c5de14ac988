#pragma once
// The instalments ("D" titles) of one note in TB_CONTAS_PAGAR: their exact
// sum, the values an entry run pre-fills, the check that they never exceed
// the note, and the deletes, which never touch another note's titles nor a
// settled one. Every function takes the connection name and binds its
// values; inside a Transacao on that connection they run in it.

#include <QDate>
#include <QString>

#include "payables/Origem.h"
#include "platform/core/Decimal.h"

namespace tramel::payables {

// The note whose instalments are entered: what the titles copy from it.
struct NotaPagavel {
    Origem origem = Origem::Tecelagem;
    qint64 idNota = 0;        // written to ID_PRODUCAO
    qint64 idCliente = 0;
    qint64 idFornecedor = 0;  // supplier to be paid
    qint64 idFornRem = 0;     // the note's second party
    QDate dtEmissao;
    qint64 nrNotaFiscal = 0;
    qint64 nrNfRemessa = 0;   // NR_NF_REMESSA and the first part of NR_DOC
    tramel::Decimal vlNota;   // what the titles must cover (VL_COMPRA)
};

// This note's "D" titles (its key, client and origin), as one exact SUM.
struct ResumoParcelas {
    int quantidade = 0;
    tramel::Decimal soma{0, 2};
    int baixadas = 0;               // settled ("B") among them
    tramel::Decimal saldo{0, 2};    // note value minus the sum
};
// False (with *erro) when the database refused.
bool Resumo(const QString &conexao, const NotaPagavel &nota, ResumoParcelas *r, QString *erro = nullptr);

// The value pre-filled for instalment k of n: the note value divided by n
// and cut to the cent, except the last one, which takes what the titles
// already saved leave of the note, so the run adds up to the note exactly.
tramel::Decimal ValorPrevisto(const tramel::Decimal &vlNota, int k, int n, const tramel::Decimal &somaSalva);
// "4521/3-5" and "3/5".
QString NrDoc(qint64 prefixo, int k, int n);
QString NrParcela(int k, int n);
// Whole days from issue to due date (negative when due before issue).
int QtDias(const QDate &emissao, const QDate &vencimento);

// Inside the saving transaction: locks the note's row (its table follows
// the origin) against another seat saving titles of the same note, then checks that the titles other
// than `idIgnorar` (0: none) plus `valor` do not exceed the note.
enum class Cobertura { Ok, Excede, Erro };
Cobertura VerificaCobertura(const QString &conexao, const NotaPagavel &nota, qint64 idIgnorar,
                            const tramel::Decimal &valor, QString *erro = nullptr);

// Deletes every "D" title of the note; refused (nothing deleted) when one
// of them is settled.
enum class Exclusao { Ok, Baixada, Erro };
Exclusao ExcluiParcelas(const QString &conexao, const NotaPagavel &nota, QString *erro = nullptr);
// Whether a title is settled (a single title is never deleted then).
bool TituloBaixado(const QString &conexao, qint64 idContasPagar);

namespace textos {
inline const QString kExcedeNota = QStringLiteral("A Soma das Parcelas Excede o Total da Nota Fiscal.");
inline const QString kTituloBaixado =
    QStringLiteral("Existe(m) Título(s) Baixado(s) Nesta Nota. Os Títulos Baixados Não Podem Ser Excluídos.");
} // namespace textos

} // namespace tramel::payables
