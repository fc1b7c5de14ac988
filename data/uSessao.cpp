/*
 * Keeps the published operator in one static record, returned by reference.
 */
#include "data/uSessao.h"

static TInformacoes g_operador;

const TInformacoes &OperadorLogado() { return g_operador; }
void DefineOperadorLogado(const TInformacoes &info) { g_operador = info; }
