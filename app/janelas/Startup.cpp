/*
 * Runs the program. It sets the names and Portuguese Qt translations and claims the
 * single-instance guard. It then registers the subsystem windows and creates the main menu, the
 * data modules and the password window in a fixed order before entering the event loop. A second
 * copy shows a notice, asks the first copy to come forward and exits with 0. The menu answers
 * raise requests from later copies once it exists.
 */
#include "Startup.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/config/Settings.h"
#include "app/SingleInstance.h"
#include "app/janelas/uMenu.h"
#include "app/janelas/uSenha.h"
#include "data/uDM.h"
#include "fiscal/janelas/Registro.h"
#include "fiscal/uDM_FISCAL.h"
#include "platform/ui/Messages.h"
#ifdef HAVE_TRAMEL_REGISTRATIONS
#include "registrations/janelas/Registro.h"
#endif
#ifdef HAVE_TRAMEL_PRODUCTION
#include "production/janelas/Registro.h"
#endif
#ifdef HAVE_TRAMEL_PAYABLES
#include "payables/janelas/RegistroContas.h"
#endif
#ifdef HAVE_TRAMEL_STOCK
#include "stock/janelas/Registro.h"
#endif

namespace tramel::app {

void initApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("Tramel"));
    app.setOrganizationName(QStringLiteral("Tramel"));
    // The title message boxes use as caption (not the display name, which
    // the platform would append to every window's caption).
    app.setProperty("tramelTitle", QString::fromUtf8(tramel::config::kAppTitle));
    // The standard dialogs (files, folders, printing) and buttons in Portuguese.
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A catalogue that fails to load is deleted rather than installed; each one that loads is
    // owned by the application.
    for (const char *catalogo : {"qtbase"}) {
        auto *t = new QTranslator(&app);
        if (t->load(brasil, QString::fromLatin1(catalogo), QStringLiteral("_"), pasta))
            app.installTranslator(t);
        else
            delete t;
    }
}

void registerWindows()
{
    tramel::fiscal::registerForms();
#ifdef HAVE_TRAMEL_REGISTRATIONS
    tramel::registrations::registerForms();
#endif
#ifdef HAVE_TRAMEL_PRODUCTION
    tramel::production::registerForms();
#endif
#ifdef HAVE_TRAMEL_PAYABLES
    tramel::payables::registerContasForms();
#endif
#ifdef HAVE_TRAMEL_STOCK
    tramel::stock::registerForms();
#endif
}

bool createModules()
{
    registerWindows();
    // frmMenu must exist before frmSenha, which takes it as parent; either data module's creation
    // can end the start early.
    frmMenu = new TfrmMenu;
    DM = new TDM;
    if (!DM->DataModuleCreate())
        return false;
    DM_FISCAL = new TDM_FISCAL;
    if (!DM_FISCAL->DataModuleCreate())
        return false;
    frmSenha = new TfrmSenha(frmMenu);
    return true;
}

void destroyModules()
{
    // The two data modules are then deleted in reverse of their creation order.
    delete frmMenu;   // owns frmSenha
    delete DM_FISCAL;
    delete DM;
}

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    initApplication(app);

    SingleInstance guard;
    if (!guard.acquire()) {
        ui::messageBox(QStringLiteral("Sistema Já Está Sendo Executado."), QStringLiteral("Aviso."),
                       ui::Icon::None);
        guard.requestRaise();
        return 0;
    }
    int rc = 1;
    if (createModules()) {
        // Connected only after createModules succeeded, since frmMenu is the receiver.
        QObject::connect(&guard, &SingleInstance::raiseRequested, frmMenu, &TfrmMenu::bringToFront);
        // The main window fills the screen's work area, title bar included.
        frmMenu->showMaximized();
        rc = app.exec();
    }
    // Runs whether or not creation succeeded, freeing whatever createModules built.
    destroyModules();
    return rc;
}

} // namespace tramel::app
