#pragma once
// A report window filtered by a company group and a supplier: the filter
// row of criaFiltroGrupo (group code, search button, group name, supplier
// drop-down, Localizar and Imprimir) kept in the members every such window
// names the same way.

#include <QDialog>

#include <functional>

#include "payables/janelas/JanelaContas.h"

namespace tramel::payables {

class TfrmFiltroGrupo : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    QLineEdit *edtCli = nullptr;
    QLabel *lblCliente = nullptr;
    QPushButton *btnPesqGrupo = nullptr, *BB_LOCALIZAR = nullptr, *BB_IMPRIMIR = nullptr;

protected:
    // Builds the filter row (see criaFiltroGrupo); the drop-down goes to
    // `lista` and its clear button, when the config names one, to `limpar`.
    QGridLayout *montaFiltro(const ConfigFiltroGrupo &c, tramel::dataset::ClientDataSet *fornecedores,
                             QComboBox **lista, QPushButton **limpar, std::function<void()> aoSair,
                             std::function<void()> localizar, std::function<void()> imprimir);
};

} // namespace tramel::payables
