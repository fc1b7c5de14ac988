#pragma once
// Reopening finalized documents: a yarn invoice, a knitting invoice or a
// dye-house programming goes back from STATUS 'F' to 'A' and nothing else
// changes. A typed number is searched as an integer: anything that is not
// one, or names no finalized document, is simply "not found".

#include <QList>
#include <QString>

#include "production/Programacao.h"

namespace tramel::production {

enum class TipoReativacao { Producao, Remessa, Programacao };

// What tells the three kinds apart.
struct ConfigReativacao {
    TipoReativacao tipo;
    QString classe;       // window class
    QString titulo;       // title band
    QString tabela;       // table and alias
    QString chave;        // key column
    QString numero;       // the number typed
    QString segundaColuna;// caption of the supplier column of the list
};
const ConfigReativacao &configReativacao(TipoReativacao tipo);

struct DocumentoReativar {
    qint64 id = 0;
    qint64 numero = 0;
    QString fornecedor;   // yarn supplier, or the dye house
};

namespace textosReativa {
inline const QString kNaoEncontrada = QStringLiteral("Nota Fiscal Não Encontrada");
inline const QString kPergunta = QStringLiteral("Deseja Realmente Reativar Nota?");
inline const QString kReativada = QStringLiteral(" Nota Fiscal Reativada!");
inline const QString kTituloLista = QStringLiteral("Reativar Nota");
} // namespace textosReativa

// Finalized documents of a kind; with a number only those with that number
// (an empty list for a text that is not a whole number).
QList<DocumentoReativar> DocumentosFinalizados(TipoReativacao tipo, const QString &numeroDigitado = QString());
// Every finalized document of a kind as rows ID, NR_NOTA_FISCAL, FORNECEDOR
// (the list the search box offers).
QString SqlListaFinalizados(TipoReativacao tipo);
// Reopens one finalized document.
Resultado Reativa(TipoReativacao tipo, qint64 id);

} // namespace tramel::production
