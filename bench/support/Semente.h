#pragma once
// Seeds of a loaded database, shared by the benchmarks: each piece fills its
// tables directly in bulk (EXECUTE BLOCK, one statement per table set) with
// keys and links computed from the row number, so a benchmark knows which
// rows it asks for. The ten-year shop is all of them at the sizes of a busy
// shop; each benchmark seeds the pieces it needs at its own sizes.
//
// Keys: mills 1..malharias, dye houses 101..100+tinturarias, the spinner
// 900, other suppliers 1001..; client c belongs to group MOD(c, grupos) + 1
// and knits at mill MOD(c, malharias) + 1; raw materials and the articles
// knitted from them 1..20.

#include <QString>

namespace tramel::bench {

struct Cadastros {
    int clientes = 1000;
    int grupos = 10;
    int malharias = 20;
    int tinturarias = 10;
    int outrosFornecedores = 0;   // suppliers 1001..
    int artigos = 20;             // at least the 20 knitted from the raw materials
    int operadores = 0;           // users 1..
};
// Creates a new database in the file and opens it as the named connection;
// prints why and returns false when either fails.
bool bancoNovo(const QString &arquivo, const QString &conexao, const QString &loja);

bool semeiaCadastros(const QString &con, const Cadastros &c);

// The production chain: yarn note n (n = 1..notasFio, 2 items of 100 kg,
// dated over ten years from 2016-01-01) of client MOD(n, clientes) + 1;
// knitting note r (r = 1..notasMalharia) draws 4 items of 20 kg on yarn
// note (r + 1) / 2, with a programming of 2 items (lot r), a dyeing invoice
// receiving them and its return note; break notes q = 1..quebras take
// 10 kg of yarn note 10q. The yarn balances (QUANT_PROD) and the record of
// consumption are written directly; the trigger that keeps them is off
// during the load.
struct Producao {
    int notasFio = 50000;
    int notasMalharia = 100000;
    int quebras = 5000;
};
bool semeiaProducao(const QString &con, const Cadastros &c, const Producao &p);

// Products 1..produtos (descriptions "CAMISA 000123 MODELO 45" over ten
// words), one purchase invoice with one item per product, and `movimentos`
// stock movements spread over the products.
bool semeiaProdutos(const QString &con, int produtos, int movimentos);

// Payable titles 1..titulos of clients 1..clientes and suppliers
// 1..fornecedores; one in `baixadoCada` settled; issued over the last
// `diasEmissao` days, due from `vencimentoDesde` days from today over
// `diasVencimento` days.
struct Contas {
    int titulos = 200000;
    int clientes = 400;
    int fornecedores = 60;
    int baixadoCada = 4;
    int diasEmissao = 700;
    int diasVencimento = 730;
    int vencimentoDesde = -365;
};
bool semeiaContas(const QString &con, const Contas &c);

// NF-e notes 1..notas of store 1 (numbers 1..notas, dated over ten years,
// all authorised but the newest ten), `itens` items each over the products.
bool semeiaNotasFiscais(const QString &con, int notas, int itens, int clientes, int produtos);

// Checks that every balance the schema's triggers and procedures keep is
// what they would have computed: the yarn consumed (QUANT_PROD) and its
// record, the rolls still to program, the kilograms still to dye, the open
// payables by due date (folded first). Prints each check; false when one
// differs.
bool confereSaldos(const QString &con);

// The ten-year shop at full size.
struct DezAnos {
    Cadastros cadastros{3000, 300, 20, 20, 800, 5000, 20};
    Producao producao{50000, 100000, 5000};
    int produtos = 100000;
    int movimentos = 1000000;
    Contas contas{300000, 3000, 20, 2, 3650, 3740, -3650};
    int notas = 50000;
    int itensNota = 10;
};
// Where the ten-year database lives: $TRAMEL_DEZANOS, else the build
// folder's bench/dezanos.fdb.
QString caminhoDezAnos();
// Creates the database at `arquivo` (which must not exist), fills it and
// checks the balances; prints the time of each piece.
bool geraDezAnos(const QString &arquivo, const DezAnos &d = {});

} // namespace tramel::bench
