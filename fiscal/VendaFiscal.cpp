/*
 * Supplies month-bound dates, the opening and closing of a named database connection read from
 * EXPORTACAO.INI, and the SQL texts for fiscal coupons, their items and Z reductions. The
 * "Exportacao" queries name tables of that other database, so abreExportacao must succeed on the
 * connection before they run and fechaExportacao releases it afterwards. The queries take
 * :INI/:FIM or :NUMCUPOM/:NUMSERIE bindings.
 */
#include "fiscal/VendaFiscal.h"

#include <QDir>
#include <QSqlDatabase>

#include "database/Database.h"
#include "platform/config/IniFile.h"
#include "platform/config/Settings.h"

namespace tramel::fiscal {

QDate ultimoDiaDoMes(const QDate &d)
{
    // dia0 is the last day of the previous month, and adding 33 always lands early in the
    // following month. Example: for a day in February of a non-leap year, dia0 is 31 January, plus
    // 33 gives 5 March, and minus 5 days gives 28 February.
    const QDate dia0 = d.addDays(-d.day());
    const QDate seguinte = dia0.addDays(33);
    return seguinte.addDays(-seguinte.day());
}

QDate primeiroDiaDoMes(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

Exportacao abreExportacao(const QString &nomeConexao, QString *erro)
{
    // A connection already open under this name is reused without rereading the file.
    if (QSqlDatabase::contains(nomeConexao) && QSqlDatabase::database(nomeConexao, false).isOpen())
        return Exportacao::Aberta;
    const tramel::config::IniFile ini(QDir(tramel::config::configDir()).filePath(QStringLiteral("EXPORTACAO.INI")));
    const QString secao = QStringLiteral("SERVIDOR");
    const QString banco = ini.readString(secao, QStringLiteral("DATABASE")).trimmed();
    // Without a DATABASE key the function returns before connecting, and *erro is left untouched.
    if (banco.isEmpty())
        return Exportacao::SemConfiguracao;
    tramel::db::ConnectionParams p;
    p.database = banco;
    p.user = ini.readString(secao, QStringLiteral("User_Name"));
    p.password = ini.readString(secao, QStringLiteral("PASSWORD"), tramel::config::defaultDatabasePassword());
    p.dialect = ini.readString(secao, QStringLiteral("SQLDialect"), QStringLiteral("3")).trimmed();
    QString e;
    // *erro is written only on the Falhou path.
    if (tramel::db::openConnectionAnyVersion(p, nomeConexao, &e).isValid())
        return Exportacao::Aberta;
    if (erro)
        *erro = e;
    return Exportacao::Falhou;
}

void fechaExportacao(const QString &nomeConexao)
{
    if (!QSqlDatabase::contains(nomeConexao))
        return;
    {
        // The local QSqlDatabase handle lives in its own block so it is destroyed before
        // removeDatabase; Qt warns that a connection is still in use when a handle survives the
        // removal.
        QSqlDatabase db = QSqlDatabase::database(nomeConexao, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConexao);
}

QString sqlCupons()
{
    return QStringLiteral("SELECT V.VENDADTO_ID, V.DATAMOVIF, V.NUMCUPOM, V.CANCELADA, V.MENSAGEM, V.NUMSERIE, V.OPERADOR, "
                          "V.TOTVENDA, V.TOT_ITEM, V.CODLOJA FROM TB_VENDADTO V "
                          "WHERE V.DATAMOVIF BETWEEN :INI AND :FIM ORDER BY V.NUMCUPOM DESC, V.VENDADTO_ID");
}

QString sqlItensCupom()
{
    // IS NOT DISTINCT FROM also matches coupons whose serial is NULL. The LEFT JOIN keeps items
    // that have no product row, with empty product columns.
    return QStringLiteral("SELECT I.ITEMVENDADTO_ID, I.NUMCUPOM, I.NUMSERIE, I.PRODUTO, P.DESCRICAO, I.UNIDMEDI, I.QTDVENDA, "
                          "I.ALIQUOTA, I.PCOVENDA, I.TIPOALIQ, P.EMBALGEM, P.CD_BARRA FROM TB_ITEMVENDADTO I "
                          "LEFT OUTER JOIN TB_PRODUTO P ON (P.REFERENCIA = I.PRODUTO) "
                          "WHERE I.NUMCUPOM = :NUMCUPOM AND I.NUMSERIE IS NOT DISTINCT FROM :NUMSERIE "
                          "ORDER BY I.ITEMVENDADTO_ID");
}

QString sqlCuponsExportacao()
{
    return QStringLiteral("SELECT V.VENDADTO_ID, V.DT_MOVI, V.NUMCUPOM, V.CANCELADA, V.MENSAGEM, V.NUMSERIE, V.OPERADOR, "
                          "V.TOTVENDA, V.TOT_ITEM FROM VENDADTO V WHERE V.DT_MOVI BETWEEN :INI AND :FIM "
                          "ORDER BY V.NUMCUPOM DESC, V.VENDADTO_ID");
}

QString sqlItensExportacao()
{
    return QStringLiteral("SELECT I.ITEMVENDADTO_ID, I.NUMCUPOM, I.NUMSERIE, I.PRODUTO, I.UNIDMEDI, I.QTDVENDA, I.ALIQUOTA, "
                          "I.PCOVENDA, I.TIPOALIQ FROM ITEMVENDADTO I "
                          "WHERE I.NUMCUPOM = :NUMCUPOM AND I.NUMSERIE IS NOT DISTINCT FROM :NUMSERIE "
                          "ORDER BY I.ITEMVENDADTO_ID");
}

// Rows are ordered by date, then by id, so a day with several reductions keeps insertion order.
QString sqlReducoesZ()
{
    return QStringLiteral("SELECT * FROM REDUCAOZDTO R WHERE R.DT_MOVI BETWEEN :INI AND :FIM ORDER BY R.DT_MOVI, "
                          "R.REDUCAOZDTO_ID");
}

} // namespace tramel::fiscal
