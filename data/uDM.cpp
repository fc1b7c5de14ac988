/*
 * Holds the program's single database connection, registered under the name "conexao", together
 * with every dataset chain. The constructor declares the chains, each through declare(), which
 * builds it on that connection name and records it by stem for chain() and findDataSet().
 * DataModuleCreate then reads PAF_ECF.INI from the configuration folder and opens either the
 * configured database or the built-in one, creating the built-in one on a first start. The
 * Dinamica chain carries statements built at run time for AbreDinamica, ExecutaDinamica and
 * ProximaChave. The destructor closes every child dataset, then the connection, and then
 * unregisters it.
 */
#include "uDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include "data/chains/Remessa.h"
#include "platform/config/IniFile.h"
#include "platform/dataset/Chaves.h"
#include "platform/config/Settings.h"
#include "platform/ui/Messages.h"

// Process-wide pointer to the data module; the destructor resets it only when it still points to
// the object being destroyed.
TDM *DM = nullptr;

using tramel::config::IniFile;

using namespace tramel::dataset;

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    declareReferenceChains();
    declareSharedChains();
    declareCadastroChains();
    declarePessoaChains();
    declarePrecoChains();
    declareProducaoChains();
    declaraCadeiasRemessa(this);
    declareTinturariaChains();
    declareProdutoChains();
    declareEstoqueChains();
    // Declared with no statement, because prepareDinamica sets one before each use. Its four
    // pointers are copied by hand, as TRAMEL_ASSIGN would do.
    const Chain d = declare(QStringLiteral("Dinamica"), QString());
    qDinamica = d.q;
    dspDinamica = d.dsp;
    cdsDinamica = d.cds;
    dsDinamica = d.ds;
}

Chain TDM::declare(const QString &stem, const QString &selectSql, const FieldDefs &fields,
                   const ChainOptions &options)
{
    const Chain c = makeChain(this, connectionName(), stem, selectSql, fields, options);
    // QHash::insert replaces any chain already recorded under the same stem, so chain() and
    // findDataSet() find only the last declaration of a stem.
    m_chains.insert(stem, c);
    return c;
}

ClientDataSet *TDM::findDataSet(const QString &cdsName) const
{
    // The prefix test is case-sensitive. mid(3) turns "cdsCliente" into the stem "Cliente", and an
    // unknown stem yields the cds of an empty Chain.
    if (!cdsName.startsWith(QLatin1String("cds")))
        return nullptr;
    return m_chains.value(cdsName.mid(3)).cds;
}

bool TDM::prepareDinamica(const QString &sql, const QVariantList &params)
{
    // Closing first lets the statement change, and clearing the sort keeps an index set for an
    // earlier statement from being applied to this one.
    cdsDinamica->close();
    cdsDinamica->setIndexFieldNames(QString());
    cdsDinamica->setCommandText(sql);
    Params &p = cdsDinamica->params();
    // Values are matched by position, up to the shorter list: with three values and two
    // parameters, the third value is ignored.
    for (int i = 0; i < params.size() && i < p.count(); ++i)
        p.at(i).setValue(params.at(i));
    return true;
}

bool TDM::AbreDinamica(const QString &sql, const QVariantList &params)
{
    prepareDinamica(sql, params);
    return cdsDinamica->open();
}

bool TDM::ExecutaDinamica(const QString &sql, const QVariantList &params)
{
    prepareDinamica(sql, params);
    return cdsDinamica->execute();
}

qint64 TDM::ProximaChave(const QString &maxSql, const QVariantList &params)
{
    if (!AbreDinamica(maxSql, params))
        return 0;
    // An empty result counts as 0 and gives 1, and a maximum of 41 gives 42. The failure path has
    // already returned 0 before this addition.
    const qint64 chave = cdsDinamica->isEmpty() ? 0 : cdsDinamica->field(0).asInteger();
    return chave + 1;
}

qint64 TDM::NovaChave(const QString &tabela, const QString &coluna)
{
    // Uses the same connection name as the chains, so the key comes from the database this module
    // opened.
    return tramel::dataset::novaChave(connectionName(), tabela, coluna);
}

TDM::~TDM()
{
    // A dataset still reading on demand holds a cursor and its transaction:
    // they end first, or the connection could not let the database go.
    for (tramel::dataset::ClientDataSet *c : findChildren<tramel::dataset::ClientDataSet *>())
        c->close();
    {
        // The false argument means a closed connection is not reopened just to be closed. The
        // handle lives in this block so that no copy is left when removeDatabase runs; Qt would
        // otherwise report the connection as still in use.
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
    if (DM == this)
        DM = nullptr;
}

QSqlDatabase TDM::conexao() const
{
    return QSqlDatabase::database(connectionName(), false);
}

QString TDM::connectionErrorText()
{
    return QStringLiteral("Não foi possivel conectar com o banco de dados.\n"
                          "verifique se o arquivo de configuração está configurado, \n"
                          "Tente Novamente ou Entre em contato com suporte para esclarecer qualquer dúvida.");
}

// The connection message, followed by the reason when one is known (the
// engine's own text, or what is wrong with the configuration).
static void showConnectionError(const QString &motivo = QString())
{
    QString texto = TDM::connectionErrorText();
    if (!motivo.trimmed().isEmpty())
        texto += QStringLiteral("\n\nMotivo: ") + motivo.trimmed();
    tramel::ui::messageBox(texto, TDM::connectionErrorCaption(), tramel::ui::Icon::Error);
}

bool TDM::openBuiltin()
{
    m_builtin = true;
    m_params.database = tramel::config::builtinDatabasePath();
    m_params.user = QStringLiteral("sysdba");
    m_params.password = tramel::config::defaultDatabasePassword();
    m_params.dialect = QStringLiteral("3");
    if (!QFile::exists(m_params.database)) {
        // First start on this machine: the built-in database is created,
        // with store 1 named by the person starting the program.
        std::optional<QString> name;
        // Cancelling and entering only spaces are treated alike. The loop ends only with a
        // non-blank name, or with false when the question is not answered Yes.
        for (;;) {
            name = tramel::ui::inputBox(QString::fromUtf8(tramel::config::kAppTitle),
                                        QStringLiteral("Primeira execução: informe o nome fantasia da loja:"));
            if (name && !name->trimmed().isEmpty())
                break;
            // Without a name the program cannot start: it says so and asks.
            if (tramel::ui::messageBox(QStringLiteral("Sem o nome da loja o sistema será fechado.\n"
                                                      "Deseja informar o nome agora?"),
                                       QString::fromUtf8(tramel::config::kAppTitle), tramel::ui::Icon::Question,
                                       tramel::ui::Buttons::YesNo)
                != tramel::ui::Answer::Yes)
                return false;
        }
        QString error;
        // The folder is made here because createDatabase refuses a missing folder; if mkpath
        // fails, createDatabase reports that folder.
        QDir().mkpath(QFileInfo(m_params.database).absolutePath()); // the user's data folder
        if (!tramel::db::createDatabase(m_params, *name, &error)) {
            tramel::ui::messageBox(QStringLiteral("Não foi possível criar o banco de dados.\n") + error,
                                   connectionErrorCaption(), tramel::ui::Icon::Error);
            return false;
        }
    }
    QString error;
    QSqlDatabase db = tramel::db::openConnection(m_params, connectionName(), &error);
    if (!db.isValid()) {
        showConnectionError(error);
        return false;
    }
    // An older built-in database is brought up to the program's schema.
    if (tramel::db::schemaVersion(db) < tramel::db::latestSchemaVersion()
        && !tramel::db::upgradeSchema(db, &error)) {
        tramel::ui::messageBox(QStringLiteral("Não foi possível atualizar o banco de dados.\n") + error,
                               connectionErrorCaption(), tramel::ui::Icon::Error);
        return false;
    }
    return true;
}

bool TDM::DataModuleCreate()
{
    {
        // A connection left from an earlier call is closed first, so a repeated call reopens it
        // with the file's current settings.
        QSqlDatabase db = conexao();
        if (db.isValid() && db.isOpen())
            db.close();
    }
    IniFile ini(QDir(tramel::config::configDir()).filePath(QStringLiteral("PAF_ECF.INI")));
    // IniControle points at this local object, so every return below resets it to nullptr first.
    IniControle = &ini;
    const QString section = QStringLiteral("SERVIDOR");
    // An absent key (nullopt) is kept apart from an empty value: the absent key is an error, while
    // the empty value selects the built-in database.
    const auto lido = ini.value(section, QStringLiteral("DADOS"));
    const QString dados = lido.value_or(QString());
    bool ok;
    // Tested before the key, so a missing file leads to the built-in database, created if needed,
    // instead of the damaged-file error.
    if (!QFile::exists(ini.path())) {
        // A true first start (no configuration at all): the built-in database.
        IniControle = nullptr;
        return openBuiltin();
    }
    if (!lido) {
        // A configuration without DADOS is damaged (cut short, overwritten):
        // never a reason to move this seat to another database.
        IniControle = nullptr;
        // A file that is on disk but that IniFile does not report as existing is named unreadable;
        // otherwise the message names the missing DADOS key.
        showConnectionError(ini.exists() ? QStringLiteral("o arquivo %1 não tem a chave DADOS na seção [%2].")
                                               .arg(QDir::toNativeSeparators(ini.path()), section)
                                         : QStringLiteral("o arquivo %1 não pôde ser lido.")
                                               .arg(QDir::toNativeSeparators(ini.path())));
        return false;
    }
    if (dados.trimmed().isEmpty()) {
        // Configured without a database: the built-in one, which must exist
        // (it is created on a true first start only), and no start-up
        // setting is read.
        IniControle = nullptr;
        // Checked here so that openBuiltin does not run its first-start creation on this path.
        if (!QFile::exists(tramel::config::builtinDatabasePath())) {
            showConnectionError(QStringLiteral("o banco de dados local %1 não existe.")
                                    .arg(QDir::toNativeSeparators(tramel::config::builtinDatabasePath())));
            return false;
        }
        return openBuiltin();
    }
    m_builtin = false;
    // Cleared so that nothing from an earlier built-in or configured opening carries over into
    // these parameters.
    m_params = {};
    m_params.database = dados;   // untrimmed, as written
    m_params.user = ini.readString(section, QStringLiteral("User_Name"));
    m_params.password = ini.readString(section, QStringLiteral("PASSWORD"), tramel::config::defaultDatabasePassword());
    m_params.dialect = ini.readString(section, QStringLiteral("SQLDialect"), QStringLiteral("3")).trimmed();

    // These settings are read only on this path; the built-in paths leave them as they were.
    CAIXA = ini.readString(section, QStringLiteral("CAIXA"));
    LOJA = ini.readString(section, QStringLiteral("LOJA"));
    IMPRESSORA = ini.readString(section, QStringLiteral("IMPRESSORA"));
    LOGO = ini.readString(section, QStringLiteral("LOGO"));
    EXPORTA = ini.readString(section, QStringLiteral("EXPORTA"));
    TABELA_PRECO = ini.readString(section, QStringLiteral("TABELA_PRECO"));
    VENDEDOR = ini.readString(section, QStringLiteral("VENDEDOR"));
    CONFIGURADO = ini.readString(section, QStringLiteral("CONFIGURADO"));
    BALANCA = ini.readString(section, QStringLiteral("BALANCA"));
    bool tintOk = false;
    // Read from [PRODUCAO]. A missing or non-numeric value gives 7: " 12 " gives 12, and "12a"
    // gives 7.
    const qint64 tint = ini.readString(QStringLiteral("PRODUCAO"), QStringLiteral("TINTURARIA_QUEBRA")).trimmed().toLongLong(&tintOk);
    setTinturariaQuebra(tintOk ? tint : 7);

    QString error;
    // Only the validity is kept; the connection stays registered under connectionName() for
    // conexao().
    ok = tramel::db::openConnection(m_params, connectionName(), &error).isValid();
    IniControle = nullptr;
    if (!ok)
        showConnectionError(error);
    return ok;
}
