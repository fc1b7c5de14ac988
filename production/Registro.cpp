#include "production/Registro.h"

#include "platform/ui/FormRegistry.h"
#include "production/uPrecoMalharia.h"
#include "production/uPrecoTinturaria.h"
#include "production/uRelatorioProdMalharia.h"

namespace tramel::production {

namespace {
template <class T> void registra(const char *className)
{
    tramel::ui::FormRegistry::add(QString::fromLatin1(className), [](QWidget *parent) -> QDialog * {
        return new T(parent);
    });
}
} // namespace

void registerForms()
{
    registra<TfrmPrecoMalharia>("TfrmPrecoMalharia");
    registra<TfrmPrecoTinturaria>("TfrmPrecoTinturaria");
    registra<TfrmRelatorioProdMalharia>("TfrmRelatorioProdMalharia");
}

} // namespace tramel::production
