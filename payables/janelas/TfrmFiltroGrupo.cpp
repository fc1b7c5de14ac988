/*
 * Builds a report window's group-and-supplier filter row through criaFiltroGrupo and copies the
 * widgets it creates into the window's named members, so later code reaches them by member.
 */
#include "payables/janelas/TfrmFiltroGrupo.h"

namespace tramel::payables {

QGridLayout *TfrmFiltroGrupo::montaFiltro(const ConfigFiltroGrupo &c, tramel::dataset::ClientDataSet *fornecedores,
                                          QComboBox **lista, QPushButton **limpar, std::function<void()> aoSair,
                                          std::function<void()> localizar, std::function<void()> imprimir)
{
    const FiltroGrupo fg = criaFiltroGrupo(this, c, fornecedores, std::move(aoSair), std::move(localizar),
                                           std::move(imprimir));
    edtCli = fg.edtCli;
    btnPesqGrupo = fg.btnPesqGrupo;
    lblCliente = fg.lblCliente;
    BB_LOCALIZAR = fg.BB_LOCALIZAR;
    BB_IMPRIMIR = fg.BB_IMPRIMIR;
    *lista = fg.lista;
    // `limpar` may be null for a caller that wants no clear button, while `lista` is always
    // written to.
    if (limpar)
        *limpar = fg.limpar;
    return fg.grade;
}

} // namespace tramel::payables
