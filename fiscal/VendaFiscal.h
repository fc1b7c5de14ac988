#pragma once
// The fiscal sales and Z reductions of a period: the coupons and items kept
// in this database (TB_VENDADTO, TB_ITEMVENDADTO) and the coupons, items and
// Z reductions of the fiscal exchange database named in EXPORTACAO.INI
// (section SERVIDOR: DATABASE, User_Name, PASSWORD, SQLDialect), reached on
// a connection of its own so the main connection is never touched. The
// exchange database is embedded or on a server as its DATABASE says, like
// the main one; its password defaults to the main database's setting.

#include <QDate>
#include <QString>

namespace tramel::fiscal {

// Last day of the month of `d` (day 0 of the month + 33 days lands in the
// next month; minus that day number).
QDate ultimoDiaDoMes(const QDate &d);
QDate primeiroDiaDoMes(const QDate &d);

enum class Exportacao {
    SemConfiguracao, // EXPORTACAO.INI names no database: nothing opened
    Aberta,          // open under `nomeConexao`
    Falhou,          // named but it could not be opened (*erro has the driver's text)
};
// Opens the exchange database under `nomeConexao` (nothing when it is open).
Exportacao abreExportacao(const QString &nomeConexao, QString *erro = nullptr);
// Closes and removes the connection.
void fechaExportacao(const QString &nomeConexao);

inline const QString kSemConexao =
    QStringLiteral("Não foi possivel conectar com o banco de dados Lojavel.\n   Tente Novamente ou Entre em contato com suporte .");
inline const QString kSemConexaoTitulo = QStringLiteral("Error de Conexão");
inline const QString kSemComunicacao =
    QStringLiteral("Sem Comunicação com o Banco de Dados Lojavel. Verifique as Conexões");

// The statements (parameters :INI and :FIM; the items take the coupon's
// :NUMCUPOM and :NUMSERIE).
QString sqlCupons();
QString sqlItensCupom();
QString sqlCuponsExportacao();
QString sqlItensExportacao();
QString sqlReducoesZ();

} // namespace tramel::fiscal
