#pragma once
// Pieces the payables windows share: the field list of a title row, the
// period date boxes, the client and group code boxes with their lookups,
// and opening a dataset on a statement with '?' values.

#include <QDate>
#include <QString>

#include <functional>
#include <QVariantList>

#include "platform/dataset/FieldDef.h"

class QBoxLayout;
class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QLineEdit;
class QWidget;

namespace tramel::dataset { class ClientDataSet; }

namespace tramel::payables {

// The columns of sqlBaseContas() with their captions and formats.
tramel::dataset::FieldDefs camposContas();

// Replaces each '?' of `sql` by a named parameter, sets the values in order
// and opens the dataset (false when the database refused).
bool abreComValores(tramel::dataset::ClientDataSet *cds, const QString &sql, const QVariantList &valores);

// A date box with the mask "!99/99/0000;1;_".
QLineEdit *novaCaixaData(QWidget *parent, const QString &nome);
enum class EstadoData { Vazia, Valida, Invalida };
// What a date box holds; *data gets the date when valid.
EstadoData leData(const QLineEdit *caixa, QDate *data = nullptr);
inline const QString kDataInvalida = QStringLiteral("Data Inválida.");

// A code typed in a box: digits only, else 0 (ok=false when not blank).
qint64 codigoDigitado(const QString &texto, bool *ok = nullptr);

// Client code box: looks the code up in DM->cdsCliente; found: the box gets
// the code, `nome` the client's name; not found (or not a number): the
// attention box "Cliente Não Encontrado" and the client search. True when a
// client was set.
bool localizaCliente(QLineEdit *codigo, QLabel *nome);
bool pesquisaCliente(QLineEdit *codigo, QLabel *nome);

// Group code box, the same over DM->cdsGrupoEmpresa; `naoEncontrado` is the
// attention box's text and `titulo` the search's title.
bool localizaGrupo(QLineEdit *codigo, QLabel *nome, const QString &naoEncontrado, const QString &titulo,
                   const QString &colunaNome = QStringLiteral("Grupo Cliente"));
bool pesquisaGrupo(QLineEdit *codigo, QLabel *nome, const QString &titulo,
                   const QString &colunaNome = QStringLiteral("Grupo Cliente"));

// Fills a drop-down with the dataset's rows (key in column 0, name in
// column 1), none chosen. The dataset is opened, or re-read when it is
// already open, so a list filled again shows what other seats added.
void preencheLista(QComboBox *lista, tramel::dataset::ClientDataSet *cds);
// The same, done the first time the drop-down is entered while empty.
void preencheAoEntrar(QComboBox *lista, tramel::dataset::ClientDataSet *cds);

// A code box of the filter windows: Space runs `pesquisa` (the search of
// its registration) instead of typing a blank, and leaving the box with
// something typed runs `aoSair` once the focus has settled (a lookup that
// may move the focus itself).
void ligaCodigo(QLineEdit *codigo, std::function<void()> pesquisa, std::function<void()> aoSair);

// Marks a box as missing (yellow) and focuses it.
void marcaFaltando(QWidget *w);

// The filter block of the report windows, in a grid: "group code" box with
// its search button and the group's name, a drop-down of suppliers (with a
// clear button "X" when it has a name), and "&Localizar" / "&Imprimir" in
// the column `colunaBotoes`. The group box's Space and search button search
// the group (then the drop-down takes the focus), leaving it runs `aoSair`;
// entering the drop-down fills it from `fornecedores`.
struct ConfigFiltroGrupo {
    QString rotuloGrupo = QStringLiteral("Cód.Grupo");
    QString textoNome = QStringLiteral("CLIENTE");
    QString rotuloFornecedor, nomeLista, nomeLimpar;
    int colunaBotoes = 5;
};
struct FiltroGrupo {
    QGridLayout *grade = nullptr;
    QLineEdit *edtCli = nullptr;
    QPushButton *btnPesqGrupo = nullptr;
    QLabel *lblCliente = nullptr;
    QComboBox *lista = nullptr;
    QPushButton *limpar = nullptr; // none when the config names none
    QPushButton *BB_LOCALIZAR = nullptr, *BB_IMPRIMIR = nullptr;
};
FiltroGrupo criaFiltroGrupo(QWidget *janela, const ConfigFiltroGrupo &c, tramel::dataset::ClientDataSet *fornecedores,
                            std::function<void()> aoSair, std::function<void()> localizar,
                            std::function<void()> imprimir);
// The group box of such a filter, left: a code typed is looked up (the
// attention box and the search when it is no group); true when it is one.
// Nothing typed: nothing asked, false.
inline const QString kGrupoClienteNaoEncontrado = QStringLiteral("   Grupo Cliente Não Encontrado      ");
bool saiGrupo(QLineEdit *codigo, QLabel *nome);
// The bottom row of a report window: `antes` (a navigator, or none), then
// "Sai&r", which closes the window.
QPushButton *barraSair(QDialog *janela, QBoxLayout *destino, QWidget *antes = nullptr);
// The supplier chosen in such a drop-down: false when none.
bool fornecedorEscolhido(const QComboBox *lista, qint64 *id, QString *nome);
// Opens a report listing; nothing found says "Nenhum Registro Encontrado."
// and closes it. False when nothing is listed.
bool abreListagem(tramel::dataset::ClientDataSet *cds, const QString &sql, const QVariantList &valores);

} // namespace tramel::payables
