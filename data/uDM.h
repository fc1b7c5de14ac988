#pragma once
// The central data module: the main connection `conexao`, the start-up
// settings read from PAF_ECF.INI and the shared dataset chains.

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "database/Database.h"
#include "platform/dataset/Chain.h"

namespace tramel::config { class IniFile; }

// Fills the four members of a chain from a declared Chain.
#define TRAMEL_ASSIGN(Stem, c) \
    q##Stem = (c).q;           \
    dsp##Stem = (c).dsp;       \
    cds##Stem = (c).cds;       \
    ds##Stem = (c).ds;

// The four members of a chain: q<Stem>, dsp<Stem>, cds<Stem>, ds<Stem>.
#define TRAMEL_CHAIN(Stem)                                  \
    tramel::dataset::SqlQuery *q##Stem = nullptr;           \
    tramel::dataset::Provider *dsp##Stem = nullptr;         \
    tramel::dataset::ClientDataSet *cds##Stem = nullptr;    \
    tramel::dataset::DataSource *ds##Stem = nullptr;

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Reads PAF_ECF.INI and opens the connection. On failure shows the
    // connection message and returns false: the program must end.
    bool DataModuleCreate();

    // The connection name of `conexao` for QSqlDatabase::database().
    static QString connectionName() { return QStringLiteral("conexao"); }
    QSqlDatabase conexao() const;
    const tramel::db::ConnectionParams &conexaoParams() const { return m_params; }
    // True when DADOS was blank and the built-in database is used.
    bool usesBuiltinDatabase() const { return m_builtin; }

    // Start-up settings, the text read from the file.
    QString CAIXA, LOJA, IMPRESSORA, LOGO, EXPORTA, TABELA_PRECO, VENDEDOR, CONFIGURADO, BALANCA;
    // The INI file object while it is being read.
    tramel::config::IniFile *IniControle = nullptr;

    // --- the chains (declared in data/chains/*.cpp; nothing is opened here) ---
    // Reference tables.
    TRAMEL_CHAIN(Cfop)
    TRAMEL_CHAIN(CST)
    TRAMEL_CHAIN(CSOSN)
    TRAMEL_CHAIN(Municipio)
    TRAMEL_CHAIN(PesquisaCidade)
    TRAMEL_CHAIN(SitTributaria)
    TRAMEL_CHAIN(SitCofins)
    TRAMEL_CHAIN(SitIPI)
    TRAMEL_CHAIN(OrigemProduto)
    TRAMEL_CHAIN(NCM)
    // Statements built at run time.
    TRAMEL_CHAIN(Dinamica)
    // Operators and the shared masters.
    TRAMEL_CHAIN(Usuario)
    TRAMEL_CHAIN(Empresa)
    TRAMEL_CHAIN(GrupoEmpresa)
    TRAMEL_CHAIN(Categoria)
    // Registrations: articles, raw materials, colours, finishes, freight,
    // payment forms and plans, services, tables, product groups.
    TRAMEL_CHAIN(Artigo)
    TRAMEL_CHAIN(MatPrima)
    TRAMEL_CHAIN(MateriaPrimaArtigo)
    TRAMEL_CHAIN(Acabamento)
    TRAMEL_CHAIN(AcabamentoArtigo)
    TRAMEL_CHAIN(Cores)
    TRAMEL_CHAIN(TabelaFretes)
    TRAMEL_CHAIN(FormaPagamento)
    TRAMEL_CHAIN(PlanoPagamento)
    TRAMEL_CHAIN(Servico)
    TRAMEL_CHAIN(Mesa)
    TRAMEL_CHAIN(GrupoProduto)
    // Products and their alternative bar codes.
    TRAMEL_CHAIN(Produto)
    TRAMEL_CHAIN(Barras)
    // Purchase invoices and their items.
    TRAMEL_CHAIN(EntradaNF)
    TRAMEL_CHAIN(ItemEntrada)
    // Clients, suppliers, carriers, sales representatives.
    TRAMEL_CHAIN(Cliente)
    TRAMEL_CHAIN(Fornecedor)
    TRAMEL_CHAIN(Transportadora)
    TRAMEL_CHAIN(Vendedor)
    // Price tables.
    TRAMEL_CHAIN(PrecoMalharia)
    TRAMEL_CHAIN(ItemPreco)
    TRAMEL_CHAIN(PrecoTinturaria)
    TRAMEL_CHAIN(ArtigoTinturaria)
    TRAMEL_CHAIN(CoresTinturaria)
    TRAMEL_CHAIN(ServicoTinturaria)
    // Yarn invoices and their items.
    TRAMEL_CHAIN(Producao)
    TRAMEL_CHAIN(ItemProducao)
    // Dye-house programming and dyeing invoices.
    TRAMEL_CHAIN(PrgProgramacao)
    TRAMEL_CHAIN(Itemprg)
    TRAMEL_CHAIN(Tingimento)
    TRAMEL_CHAIN(ItemTingimento)
    TRAMEL_CHAIN(NotaRetorno)
    TRAMEL_CHAIN(NotaQuebra)

    // Any chain by its stem ("Cliente"); an empty Chain when unknown.
    tramel::dataset::Chain chain(const QString &stem) const { return m_chains.value(stem); }
    // The client dataset of a chain by its name ("cdsCliente"), or nullptr.
    tramel::dataset::ClientDataSet *findDataSet(const QString &cdsName) const;
    // Declares a chain on `conexao` and records it under its stem.
    tramel::dataset::Chain declare(const QString &stem, const QString &selectSql,
                                   const tramel::dataset::FieldDefs &fields = {},
                                   const tramel::dataset::ChainOptions &options = {});

    // Payable-title lists: windows keep their own chains over TB_CONTAS_PAGAR
    // (select list and joins shared; `condicoes` is the WHERE part with its
    // :PARAMS). `comProducao` adds the join to the yarn invoice.
    static QString selectContasPagar(bool comProducao, const QString &condicoes);
    static tramel::dataset::FieldDefs camposContasPagar(const QString &formatoValor = QStringLiteral("###,###0.00"));

    // --- cdsDinamica ---
    // Closes it, clears its sort, sets the statement and its parameter
    // values (in the order of the :NAMES in the text) and opens it.
    // False when the database refused (the error box was shown).
    bool AbreDinamica(const QString &sql, const QVariantList &params = {});
    // The same for a statement that returns no rows.
    bool ExecutaDinamica(const QString &sql, const QVariantList &params = {});
    // The first column of `maxSql` (a SELECT MAX(...)) plus one; an empty
    // table gives 1, 0 when the select failed. Never for a key: two seats
    // would take the same one (keys come from NovaChave).
    qint64 ProximaChave(const QString &maxSql, const QVariantList &params = {});
    // A new key of `tabela` (its column `coluna`) from the table's generator:
    // two seats never get the same one (platform/dataset/Chaves.h). 0 when
    // it could not be had.
    qint64 NovaChave(const QString &tabela, const QString &coluna);

    // The message shown when the database cannot be opened, and its caption.
    static QString connectionErrorText();
    static QString connectionErrorCaption() { return QStringLiteral("Error Interno"); }

private:
    bool openBuiltin();
    void declareReferenceChains();
    void declareSharedChains();
    // Each in its own file of data/chains/.
    void declareCadastroChains();   // Cadastros.cpp
    void declarePessoaChains();     // Pessoas.cpp
    void declarePrecoChains();      // Precos.cpp
    void declareProducaoChains();   // Producao.cpp
    void declareTinturariaChains(); // Tinturaria.cpp
    void declareProdutoChains();    // Produtos.cpp
    void declareEstoqueChains();    // Estoque.cpp
    bool prepareDinamica(const QString &sql, const QVariantList &params);
    QHash<QString, tramel::dataset::Chain> m_chains;
    tramel::db::ConnectionParams m_params;
    bool m_builtin = false;
};

extern TDM *DM;
