#pragma once
// The environment of the tests that drive registration-pattern windows
// (tests/support/AmbienteTeste, every unexpected dialog cancelled), plus
// small helpers to drive a form headless.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "registrations/janelas/Registro.h"
#include "registrations/janelas/pattern/TfrmCadastroBase.h"
#include "tests/support/AmbienteTeste.h"
#include "tests/support/TestDb.h"

namespace cadtest {

inline void respondeModaisPadrao();

// The shared test environment, with every dialog a test did not expect
// cancelled instead of waiting.
class Ambiente : public tramel::test::AmbienteTeste {
public:
    // Creates the database and DM; false when something failed.
    bool inicia()
    {
        const bool ok = AmbienteTeste::inicia();
        respondeModaisPadrao();
        return ok;
    }
    void encerra()
    {
        tramel::ui::FormRegistry::setExecHook({});
        AmbienteTeste::encerra();
    }
    bool executa(const QString &sql, const QVariantList &b = {}) { return exec(sql, b); }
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
