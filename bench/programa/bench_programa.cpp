// The whole program on the ten-year shop's database (bench/support; made
// once by bench_gera_dezanos, or here when it is missing): start-up to the
// main window, then every registered window opened and shown, the search
// box of each window that has one with a name prefix typed key by key, and
// the peak memory after every window was opened once. Each figure beside a
// plain indexed select on a connection of its own (the ratio is the
// figure); first on the embedded engine, then through a Firebird server on
// 127.0.0.1 (skipped when none is installed). Asserts nothing.
//
//   bench_programa [--so-embarcado] [file.fdb]

#include "app/janelas/Startup.h"
#include "app/janelas/uMenu.h"
#include "bench/support/Medida.h"
#include "bench/support/Semente.h"
#include "data/janelas/uPesquisa.h"
#include "data/uDM.h"
#include "database/Database.h"
#include "platform/config/Settings.h"
#include "platform/dataset/Instrucoes.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "tests/support/FbServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>

using namespace tramel;
using tramel::bench::mede;
using tramel::bench::mediana;

namespace {

constexpr int kRodadas = 3;

// What a search box is asked in each registration window, and the plain
// indexed select of the rows whose name starts with it.
struct Busca {
    const char *texto;
    const char *referencia;
};
const std::map<QString, Busca> kBuscas = {
    {QStringLiteral("TfrmCadCliente"),
     {"CONFECÇÕES JO", "SELECT ID_CLIENTE, R_SOCIAL, FANTASIA, CNPJ_CPF FROM TB_CLIENTE WHERE R_SOCIAL STARTING WITH ?"}},
    {QStringLiteral("TfrmCadfor"),
     {"MALHAS JO", "SELECT ID_FORNECEDOR, NOME, FANTASIA, CNPJ FROM TB_FORNECEDOR WHERE NOME STARTING WITH ?"}},
    {QStringLiteral("TfrmCadArtigo"),
     {"MOLETOM 12", "SELECT ID_ARTIGO, NOME_ARTIGO FROM TB_ARTIGO WHERE NOME_ARTIGO STARTING WITH ?"}},
    {QStringLiteral("TfrmCadPro"),
     {"CAMISA 0012", "SELECT ID_PRODUTO, DESCRICAO, CODIGO FROM TB_PRODUTO WHERE DESCRICAO STARTING WITH ?"}},
    {QStringLiteral("TfrmCadGrupoEmpresa"),
     {"GRUPO GON", "SELECT ID_GRUPO_EMPRESA, NOME_DO_GRUPO FROM TB_GRUPO_EMPRESA WHERE NOME_DO_GRUPO STARTING WITH ?"}},
};

struct Linha {
    QString acao;
    double ms = 0, ref = 0;
    int linhas = -1;
    bool soTempo = false;   // the reference only shows the scale (a window's widgets are not rows)
};

class Fase {
public:
    Fase(const QString &nome, const QString &dados, double limite) : m_nome(nome), m_dados(dados), m_limite(limite) {}

    // The plain reference: one statement on the reference connection, rows read.
    double referencia(const QString &texto, const QVariantList &valores, int *linhas = nullptr)
    {
        std::vector<double> v;
        for (int i = 0; i < kRodadas; ++i)
            v.push_back(mede([&] {
                tramel::dataset::Instrucoes t(QStringLiteral("ref"), tramel::dataset::Instrucoes::Avulsas);
                const int n = int(t.linhas(texto, valores).size());
                if (linhas)
                    *linhas = n;
            }));
        return mediana(v);
    }
    double chave() { return referencia(QStringLiteral("SELECT * FROM TB_CLIENTE WHERE ID_CLIENTE = ?"), {1500}); }

    void anota(const QString &acao, double ms, double ref, int linhas = -1)
    {
        m_linhas.push_back({acao, ms, ref, linhas, acao.contains(QLatin1String("one row by key"))});
    }

    bool roda(bool medeMemoria)
    {
        QTemporaryDir cfg;
        config::setConfigDir(cfg.path());
        QFile ini(QDir(cfg.path()).filePath(QStringLiteral("PAF_ECF.INI")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(("[SERVIDOR]\r\nDADOS=" + m_dados + "\r\nUser_Name=SYSDBA\r\n").toUtf8());
        ini.close();
        db::ConnectionParams p;
        p.database = m_dados;
        p.user = QStringLiteral("SYSDBA");
        p.password = qEnvironmentVariable("ISC_PASSWORD", QStringLiteral("masterkey"));
        QString err;
        {
            QSqlDatabase ref = db::openConnection(p, QStringLiteral("ref"), &err);
            if (!ref.isOpen()) {
                std::fprintf(stderr, "reference connection: %s\n", qPrintable(err));
                return false;
            }
            // A database made by an older program gets the newer scripts first.
            if (!db::upgradeSchema(ref, &err)) {
                std::fprintf(stderr, "upgrade: %s\n", qPrintable(err));
                return false;
            }
        }
        // Start-up to the main window, against opening a connection and
        // reading the store's row.
        // The login box the main window opens is where start-up ends; it is
        // left unanswered (the windows are opened through the registry).
        bool ok = false;
        ui::FormRegistry::setExecHook([](QDialog *d) { d->reject(); });
        const double inicio = mede([&] {
            ok = app::createModules();
            if (ok) {
                frmMenu->show();
                QApplication::processEvents();
            }
        });
        const double refInicio = mede([&] {
            QSqlDatabase c = db::openConnection(p, QStringLiteral("ref2"), &err);
            tramel::dataset::Instrucoes t(QStringLiteral("ref2"), tramel::dataset::Instrucoes::Avulsas);
            t.linhas(QStringLiteral("SELECT * FROM TB_LOJAS WHERE ID_LOJA = ?"), {1});
            c.close();
        });
        QSqlDatabase::removeDatabase(QStringLiteral("ref2"));
        if (!ok) {
            std::fprintf(stderr, "start-up failed\n");
            app::destroyModules();
            return false;
        }
        anota(QStringLiteral("start-up to the main window (vs connect + store row)"), inicio, refInicio);

        // Every window: created and shown (its data opened), then its search box.
        double tBusca = 0;
        QString classeAtual;
        ui::FormRegistry::setExecHook([&](QDialog *d) {
            if (auto *pp = qobject_cast<TfrmPesquisaPadrao *>(d)) {
                const auto b = kBuscas.find(classeAtual);
                const QString texto = b != kBuscas.end() ? QString::fromUtf8(b->second.texto) : QStringLiteral("A");
                pp->show();
                tBusca = mede([&] { QTest::keyClicks(pp->edtPesquisa(), texto); }) / texto.size();
            } else if (auto *box = qobject_cast<TFD_PESQUISA *>(d)) {
                const auto b = kBuscas.find(classeAtual);
                const QString texto = b != kBuscas.end() ? QString::fromUtf8(b->second.texto) : QStringLiteral("A");
                tBusca = mede([&] { box->Localiza(texto); });
            }
            d->reject();
        });
        const double refChave = chave();
        for (const QString &classe : ui::FormRegistry::classes()) {
            if (classe == QLatin1String("TfrmLogin"))
                continue;
            classeAtual = classe;
            QDialog *w = nullptr;
            const double ms = mede([&] {
                w = ui::FormRegistry::create(classe, frmMenu);
                if (w) {
                    w->show();
                    QApplication::processEvents();
                }
            });
            if (!w)
                continue;
            anota(QStringLiteral("open %1 (vs one row by key)").arg(classe), ms, refChave);
            if (auto *bp = w->findChild<QPushButton *>(QStringLiteral("BB_PESQUISAR")); bp && bp->isEnabled()) {
                tBusca = -1;
                const double abre = mede([&] { bp->click(); });
                const auto b = kBuscas.find(classe);
                if (tBusca >= 0 && b != kBuscas.end()) {
                    int n = 0;
                    const QString texto = QString::fromUtf8(b->second.texto);
                    const double r = referencia(QString::fromUtf8(b->second.referencia), {texto}, &n);
                    anota(QStringLiteral("  %1 search box, open + close (vs one row by key)").arg(classe),
                          abre - tBusca * texto.size(), refChave);
                    anota(QStringLiteral("  %1 search: per key of \"%2\"").arg(classe, texto), tBusca, r, n);
                } else if (tBusca >= 0) {
                    anota(QStringLiteral("  %1 search box, open, \"A\" typed, close (vs one row by key)").arg(classe), abre,
                      refChave);
                }
            }
            w->close();
            delete w;
            QApplication::processEvents();
        }
        ui::FormRegistry::setExecHook({});
        if (medeMemoria)
            m_memoria = tramel::bench::statusKb("VmHWM:");
        app::destroyModules();
        QSqlDatabase::removeDatabase(QStringLiteral("ref"));
        config::setConfigDir(QString());
        return true;
    }

    void imprime() const
    {
        std::printf("\n== %s (goal: under %.0f ms and within 2x of the plain select; against one row by key,\n"
                    "   which only gives the scale of a window's own work, the time alone)\n",
                    qPrintable(m_nome), m_limite);
        std::printf("%-72s %9s %9s %7s  %s\n", "action", "ms", "plain ms", "ratio", "goal");
        for (const Linha &l : m_linhas) {
            const double razao = l.ref > 0 ? l.ms / l.ref : 0;
            const bool meta = l.ms < m_limite && (l.soTempo || razao <= 2 || l.ms < 1.0);
            std::printf("%-72s %9.2f %9.2f %7.1f  %s%s\n", qPrintable(l.acao.left(72)), l.ms, l.ref, razao,
                        meta ? "met" : "NOT MET", l.linhas >= 0 ? qPrintable(QStringLiteral(" (%1 rows)").arg(l.linhas)) : "");
        }
        if (m_memoria > 0)
            std::printf("peak memory (VmHWM) after opening every window once: %ld MB (goal under 300 MB)\n", m_memoria / 1024);
    }

private:
    QString m_nome, m_dados;
    double m_limite;
    std::vector<Linha> m_linhas;
    long m_memoria = -1;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::initApplication(app);
    ui::MessageScript boxes;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = app.arguments().mid(1);
    const bool soEmbarcado = args.removeAll(QStringLiteral("--so-embarcado")) > 0;
    const QString arquivo = args.isEmpty() ? tramel::bench::caminhoDezAnos() : args.first();
    if (!QFile::exists(arquivo)) {
        std::printf("generating %s\n", qPrintable(arquivo));
        if (!tramel::bench::geraDezAnos(arquivo))
            return 1;
    }
    Fase embarcado(QStringLiteral("embedded"), arquivo, 100);
    if (!embarcado.roda(true))
        return 1;
    embarcado.imprime();
    if (soEmbarcado)
        return 0;
    test::FbServer servidor;
    QString err;
    if (!servidor.start(&err)) {
        std::printf("\nno loopback server: %s\n", qPrintable(err));
        return 0;
    }
    qputenv("ISC_PASSWORD", servidor.password().toUtf8());
    Fase remoto(QStringLiteral("loopback server"),
                QStringLiteral("127.0.0.1/%1:%2").arg(servidor.port()).arg(QFileInfo(arquivo).absoluteFilePath()), 200);
    if (!remoto.roda(false))
        return 1;
    remoto.imprime();
    return 0;
}
