#pragma once
// A fresh database and a data module for the registration-form tests, plus
// small helpers to drive a form headless.

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "data/uPesquisa.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "registrations/Registro.h"
#include "registrations/pattern/TfrmCadastroBase.h"
#include "tests/support/TestDb.h"

namespace cadtest {

inline void respondeModaisPadrao();

class Ambiente {
public:
    // Creates the database and DM; false when something failed.
    bool inicia()
    {
        m_cfg = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<QTemporaryDir>();
        tramel::config::setConfigDir(m_cfg->path());
        m_params = tramel::test::freshDatabase(*m_db);
        QFile f(QDir(m_cfg->path()).filePath(QStringLiteral("PAF_ECF.INI")));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(("[SERVIDOR]\r\nDADOS=" + m_params.database + "\r\nUser_Name=SYSDBA\r\n").toUtf8());
        f.close();
        DM = new TDM;
        if (!DM->DataModuleCreate())
            return false;
        m_sql = tramel::test::open(m_params, QStringLiteral("verifica"));
        // A dialog a test did not expect is cancelled instead of waiting.
        respondeModaisPadrao();
        return m_sql.isValid();
    }
    void encerra()
    {
        tramel::ui::FormRegistry::setExecHook({});
        m_sql = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
        delete DM;
        DM = nullptr;
        tramel::config::setConfigDir(QString());
        m_db.reset();
        m_cfg.reset();
    }
    // A statement or a value on a second connection (another seat).
    QVariant valor(const QString &sql, const QVariantList &b = {}) { return tramel::test::scalar(m_sql, sql, b); }
    bool executa(const QString &sql, const QVariantList &b = {}) { return tramel::test::exec(m_sql, sql, b); }
    bool temTabela(const QString &t)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {t}).toInt() > 0;
    }
    // Creates the columns the tests need when the supplier scripts are not there yet.
    void garanteFornecedores()
    {
        if (!temTabela(QStringLiteral("TB_FORNECEDOR")))
            executa(QStringLiteral("CREATE TABLE TB_FORNECEDOR (ID_FORNECEDOR INTEGER NOT NULL PRIMARY KEY, "
                                   "NOME VARCHAR(50), ID_CATEGORIA INTEGER)"));
        if (!temTabela(QStringLiteral("TB_TRANSPORTADORA")))
            executa(QStringLiteral("CREATE TABLE TB_TRANSPORTADORA (ID_TRANSPORTADORA INTEGER NOT NULL PRIMARY KEY, "
                                   "NOME_TRANSPORTADORA VARCHAR(50))"));
    }
    QSqlDatabase sql() const { return m_sql; }

private:
    std::unique_ptr<QTemporaryDir> m_cfg, m_db;
    tramel::db::ConnectionParams m_params;
    QSqlDatabase m_sql;
};

// Shows a form (its data opens) and waits until it is exposed.
inline void mostra(QDialog *f)
{
    f->show();
    QCoreApplication::processEvents();
}

// Types into a box as a user would (focus first).
inline void digita(QLineEdit *e, const QString &texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
}

// Which buttons of the bar are enabled, in bar order, as a string "NEGCXPS"
// (a dash for a disabled one).
inline QString botoes(tramel::registrations::TfrmCadastroBase *f)
{
    const QList<QPair<QPushButton *, QChar>> bs = {
        {f->BB_NOVO, u'N'},     {f->BB_EDITAR, u'E'},     {f->BB_GRAVAR, u'G'}, {f->BB_CANCELAR, u'C'},
        {f->BB_EXCLUIR, u'X'},  {f->BB_PESQUISAR, u'P'},  {f->BB_SAIR, u'S'}};
    QString s;
    for (const auto &b : bs)
        s += b.first->isEnabled() ? b.second : QChar(u'-');
    return s;
}

// Answers every modal dialog the code opens with `r` (search boxes).
inline void respondeModais(int r, std::function<void(QDialog *)> antes = {})
{
    tramel::ui::FormRegistry::setExecHook([r, antes](QDialog *d) {
        if (antes)
            antes(d);
        d->done(r);
    });
}

inline void respondeModaisPadrao()
{
    respondeModais(QDialog::Rejected);
}

} // namespace cadtest
