#include "registrations/Registro.h"

#include "platform/ui/FormRegistry.h"
#include "registrations/uCadCategorias.h"

namespace tramel::registrations {

namespace {
template <class T> void registra(const char *className)
{
    tramel::ui::FormRegistry::add(QString::fromLatin1(className), [](QWidget *parent) -> QDialog * {
        return new T(parent);
    });
}
} // namespace

void registerCadastros()
{
    registra<TfrmCadCategorias>("TfrmCadCategorias");
}

} // namespace tramel::registrations
