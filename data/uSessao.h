#pragma once
// The operator logged in at this seat, for every subsystem. The main window
// keeps it in its record recInformacoes and publishes it here at each login.

#include <QString>

struct TInformacoes {
    QString nm_Usuario;
    int id_Usuario = 0;
    int Nivel = -1;            // -1: no level (NULL in the table, or nobody logged in)
    QString lojaCredenciada;   // ID_LOJA as text, empty for the master operator
};

// The last operator published (empty before the first login).
const TInformacoes &OperadorLogado();
void DefineOperadorLogado(const TInformacoes &info);
