/*
 * Holds the reference tables compiled in as tab-separated resources and the import of the IBPT
 * tax-rate file. Each resource is parsed once into typed rows; loadReferenceData refuses to touch
 * the database if any table failed to parse, then inserts all tables in one transaction.
 * importIbptCsv decodes and parses the whole semicolon-separated file first. Then, in one
 * transaction, it rewrites TB_ALIQ_IBPT so that rows whose NCM/EX/TIPO key is already present keep
 * their IDs. Rows missing from the file are deleted, and new rows get IDs above the highest one
 * found.
 */
#include "database/ref/RefData.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace tramel::db {

namespace {

// ------------------------------------------------------------ compiled-in data

struct RefTable
{
    QString table;
    QStringList columns;       // from the file's header line
    // Runs parallel to columns: entry c says whether column c is parsed and bound as an int.
    QList<bool> integerColumn; // per column
    QList<QVariantList> rows;  // already typed; empty text is NULL
    // When this is set, rows has been cleared and the table must not be loaded.
    QString parseError;
};

struct RefSource
{
    // The target table name and the resource file name under ":/tramel/refdata/".
    const char *table;
    const char *file;
};

// Load order: independent tables, largest first is irrelevant; keep the
// order of the data folder.
constexpr RefSource kSources[] = {
    {"TB_MUNICIPIOS", "municipios.tsv"},
    {"TB_CFOP", "cfop.tsv"},
    {"TB_CST", "cst.tsv"},
    {"TB_CSOSN", "csosn.tsv"},
    {"TB_SIT_TRIBUTARIA", "sit_tributaria.tsv"},
    {"TB_SIT_IPI", "sit_ipi.tsv"},
    {"TB_SIT_COFINS", "sit_cofins.tsv"},
    {"TB_ORIGEM_PRODUTO", "origem_produto.tsv"},
};

const QSet<QString> &integerColumns()
{
    // A column with one of these header names, in any table, is parsed as an int; every other
    // column stays text.
    static const QSet<QString> cols = {QStringLiteral("CFCOD"), QStringLiteral("ID_ORIGEM_PRODUTO"),
                                       QStringLiteral("CODIGO")};
    return cols;
}

// Reads one resource into a RefTable. The first non-blank line is the header and each later line a
// row. The first malformed line stops the parse, with an error naming the file and its 1-based
// line number.
RefTable parseTable(const RefSource &src)
{
    RefTable t;
    t.table = QString::fromLatin1(src.table);
    const QString path = QStringLiteral(":/tramel/refdata/") + QString::fromLatin1(src.file);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        t.parseError = QStringLiteral("recurso %1 não encontrado").arg(path);
        return t;
    }
    const QString text = QString::fromUtf8(f.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool header = true;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Lines ending in CRLF are handled like LF lines.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines are skipped anywhere, but they still count in the line numbers of errors.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (header) {
            header = false;
            t.columns = fields;
            for (const QString &c : fields)
                t.integerColumn.append(integerColumns().contains(c));
            continue;
        }
        // Example: with the header "CODIGO\tDESCRICAO", the line "5" has 1 field against 2 and
        // fails. The line "5\t" gives [5, NULL].
        if (fields.size() != t.columns.size()) {
            t.parseError = QStringLiteral("%1, linha %2: %3 colunas, esperadas %4")
                               .arg(QString::fromLatin1(src.file))
                               .arg(i + 1)
                               .arg(fields.size())
                               .arg(t.columns.size());
            t.rows.clear();
            return t;
        }
        QVariantList row;
        row.reserve(fields.size());
        for (int c = 0; c < fields.size(); ++c) {
            const QString &v = fields.at(c);
            if (v.isEmpty()) {
                // An empty field becomes a typed NULL, int or text by column, so the binding
                // carries the column's type.
                row.append(QVariant(t.integerColumn.at(c) ? QMetaType::fromType<int>()
                                                          : QMetaType::fromType<QString>()));
            } else if (t.integerColumn.at(c)) {
                bool ok = false;
                const int n = v.toInt(&ok);
                if (!ok) {
                    t.parseError = QStringLiteral("%1, linha %2: número inválido \"%3\"")
                                       .arg(QString::fromLatin1(src.file))
                                       .arg(i + 1)
                                       .arg(v);
                    t.rows.clear();
                    return t;
                }
                row.append(n);
            } else {
                row.append(v);
            }
        }
        t.rows.append(row);
    }
    // A resource with no non-blank line has no header and is reported as empty.
    if (t.columns.isEmpty())
        t.parseError = QStringLiteral("%1 vazio").arg(QString::fromLatin1(src.file));
    return t;
}

// Parsed once; the data is immutable.
const QList<RefTable> &refTables()
{
    // A function-local static is set up once, and thread-safely under C++11. Parse errors are
    // cached too, so a bad resource fails every call the same way.
    static const QList<RefTable> tables = [] {
        QList<RefTable> out;
        for (const RefSource &s : kSources)
            out.append(parseTable(s));
        return out;
    }();
    return tables;
}

void setError(QString *error, const QString &text)
{
    // Every caller may pass a null error pointer.
    if (error)
        *error = text;
}

// ---------------------------------------------------------------- IBPT import

struct IbptRow
{
    QString ncm, ex, tipo, descricao, chave, versao, fonte;
    // These hold parseRate and parseDate results, so a missing value is a typed NULL, not 0 or an
    // invalid date.
    QVariant aliqNac, aliqImp, aliqEst, aliqMun; // double or NULL
    QVariant vigIni, vigFim;                     // QDate or NULL
};

// Splits one line on ';', honouring double quotes ("a;b" and "" inside).
QStringList splitCsvLine(const QString &line)
{
    // Example: a;"b;c";"x""y" gives [a, b;c, x"y].
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    cur.append(ch);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur.append(ch);
            }
        } else if (ch == QLatin1Char('"') && cur.isEmpty()) {
            quoted = true;
        } else if (ch == QLatin1Char(';')) {
            out.append(cur);
            cur.clear();
        } else {
            cur.append(ch);
        }
    }
    // The last field is always appended, so "a;" gives two fields, the second empty.
    out.append(cur);
    return out;
}

QString decodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    // A UTF-8 byte-order mark is dropped and the rest is read as UTF-8.
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    // The Stateless flag makes the decoder treat the data as complete, so any invalid sequence
    // shows in hasError.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // A single invalid sequence makes the whole file be read as Latin-1.
    return QString::fromLatin1(data);
}

// "13.45", "13,45" -> double; "" -> NULL.
bool parseRate(const QString &text, QVariant *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = QVariant(QMetaType::fromType<double>());
        return true;
    }
    QString s = t;
    // A decimal comma is turned into a point, so "13,45" gives 13.45. On failure *out is left as
    // it was.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

// "31/12/2025" or "2025-12-31" -> QDate; "" -> NULL.
bool parseDate(const QString &text, QVariant *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = QVariant(QMetaType::fromType<QDate>());
        return true;
    }
    // Day-first is tried before ISO, e.g. "31/12/2025" and "2025-12-31" give the same date.
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        *out = d;
    return d.isValid();
}

QVariant textOrNull(const QString &s)
{
    // Empty text is stored as a NULL string, not as ''.
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

QString ibptKey(const QString &ncm, const QString &ex, const QString &tipo)
{
    // U+001F separates the parts so that they cannot run together: ("12","3","0") and
    // ("1","23","0") give different keys.
    return ncm.trimmed() + QChar(0x1f) + ex.trimmed() + QChar(0x1f) + tipo.trimmed();
}

// Stops at the first bad line. Rows are appended to *rows as they are read, so a failure can leave
// some behind.
bool parseIbpt(const QString &text, QList<IbptRow> *rows, QString *error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool first = true;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = splitCsvLine(line);
        if (first) {
            first = false;
            // Only a first line whose first field is "codigo" (any case) is skipped as a header;
            // any other first line is read as data.
            if (f.value(0).trimmed().compare(QLatin1String("codigo"), Qt::CaseInsensitive) == 0)
                continue;
        }
        const int lineNo = i + 1;
        // At least 13 fields are needed; any extra ones are ignored. Fields 4–7 are the rates, 8–9
        // the dates, and 10–12 the key, version and source.
        if (f.size() < 13) {
            setError(error, QStringLiteral("linha %1: %2 colunas, esperadas 13").arg(lineNo).arg(f.size()));
            return false;
        }
        IbptRow r;
        r.ncm = f.at(0).trimmed();
        r.ex = f.at(1).trimmed();
        r.tipo = f.at(2).trimmed();
        r.descricao = f.at(3).trimmed();
        r.chave = f.at(10).trimmed();
        r.versao = f.at(11).trimmed();
        r.fonte = f.at(12).trimmed();
        if (r.ncm.isEmpty()) {
            setError(error, QStringLiteral("linha %1: código vazio").arg(lineNo));
            return false;
        }
        const struct { int col; QVariant *out; } rates[] = {
            {4, &r.aliqNac}, {5, &r.aliqImp}, {6, &r.aliqEst}, {7, &r.aliqMun}};
        for (const auto &rt : rates) {
            if (!parseRate(f.at(rt.col), rt.out)) {
                setError(error, QStringLiteral("linha %1: alíquota inválida \"%2\"").arg(lineNo).arg(f.at(rt.col)));
                return false;
            }
        }
        if (!parseDate(f.at(8), &r.vigIni) || !parseDate(f.at(9), &r.vigFim)) {
            setError(error, QStringLiteral("linha %1: data de vigência inválida").arg(lineNo));
            return false;
        }
        rows->append(r);
    }
    return true;
}

} // namespace

bool loadReferenceData(QSqlDatabase db, QString *error)
{
    const QList<RefTable> &tables = refTables();
    // Every table's parse error is checked before the database is touched, so a bad resource never
    // leaves a partial load.
    for (const RefTable &t : tables) {
        if (!t.parseError.isEmpty()) {
            setError(error, t.parseError);
            return false;
        }
    }
    if (!db.isOpen()) {
        setError(error, QStringLiteral("banco de dados não está aberto"));
        return false;
    }
    // One transaction covers every table, so either all reference rows are inserted or none; fail
    // rolls back before returning.
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return false;
    }
    auto fail = [&](const QString &text) {
        db.rollback();
        setError(error, text);
        return false;
    };
    for (const RefTable &t : tables) {
        QStringList marks;
        for (int i = 0; i < t.columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        // The table and column names come from the compiled-in data, and only the values are
        // bound.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(t.table, t.columns.join(QLatin1String(", ")),
                                     marks.join(QLatin1String(", ")));
        QSqlQuery q(db);
        if (!q.prepare(sql))
            return fail(QStringLiteral("%1: %2").arg(t.table, q.lastError().text()));
        for (const QVariantList &row : t.rows) {
            for (int c = 0; c < row.size(); ++c)
                q.bindValue(c, row.at(c));
            if (!q.exec()) {
                // The error names the table and the row's first column, e.g. "TB_CFOP (5102): …".
                return fail(QStringLiteral("%1 (%2): %3")
                                .arg(t.table, row.value(0).toString(), q.lastError().text()));
            }
        }
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return true;
}

QMap<QString, int> referenceRowCounts()
{
    QMap<QString, int> counts;
    for (const RefTable &t : refTables())
        counts.insert(t.table, int(t.rows.size()));
    return counts;
}

bool importIbptCsv(QSqlDatabase db, const QString &path, int *rows, QString *error)
{
    if (rows)
        *rows = 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("não foi possível abrir %1: %2").arg(path, f.errorString()));
        return false;
    }
    QList<IbptRow> parsed;
    // The whole file is parsed before any transaction, so a bad line leaves the table untouched.
    if (!parseIbpt(decodeText(f.readAll()), &parsed, error))
        return false;
    if (parsed.isEmpty()) {
        setError(error, QStringLiteral("%1 não contém alíquotas").arg(path));
        return false;
    }

    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return false;
    }
    auto fail = [&](const QSqlQuery &q, const QString &where) {
        const QString text = where + QStringLiteral(": ") + q.lastError().text();
        db.rollback();
        setError(error, text);
        return false;
    };

    // Current keys by code, to keep them for the codes that are published again.
    QHash<QString, QList<int>> existing;
    int maxId = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Ordering by ID puts each key's IDs in ascending order, so takeFirst below reuses the
        // lowest one.
        if (!q.exec(QStringLiteral("SELECT ID_NCM, NCM, EXTIPI, TIPO FROM TB_ALIQ_IBPT ORDER BY ID_NCM")))
            return fail(q, QStringLiteral("TB_ALIQ_IBPT"));
        while (q.next()) {
            const int id = q.value(0).toInt();
            // maxId is taken over all rows, deleted ones included, so new IDs stay above every ID
            // read here.
            maxId = std::max(maxId, id);
            existing[ibptKey(q.value(1).toString(), q.value(2).toString(), q.value(3).toString())].append(id);
        }
    }

    static const QString cols = QStringLiteral(
        "NCM = ?, DESCRICAO = ?, DT_VIG_INI = ?, DT_VIG_FIN = ?, EXTIPI = ?, ALIQNAC = ?, ALIQIMP = ?, "
        "ALIQEST = ?, ALIQMUN = ?, TABELA = ?, TIPO = ?, CHAVE = ?, FONTE = ?, VERSAO = ?");
    QSqlQuery upd(db), ins(db), del(db);
    // Each statement is prepared once and rebound for each row.
    if (!upd.prepare(QStringLiteral("UPDATE TB_ALIQ_IBPT SET ") + cols + QStringLiteral(" WHERE ID_NCM = ?")))
        return fail(upd, QStringLiteral("TB_ALIQ_IBPT"));
    if (!ins.prepare(QStringLiteral(
            "INSERT INTO TB_ALIQ_IBPT (NCM, DESCRICAO, DT_VIG_INI, DT_VIG_FIN, EXTIPI, ALIQNAC, ALIQIMP, "
            "ALIQEST, ALIQMUN, TABELA, TIPO, CHAVE, FONTE, VERSAO, ID_NCM) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return fail(ins, QStringLiteral("TB_ALIQ_IBPT"));
    if (!del.prepare(QStringLiteral("DELETE FROM TB_ALIQ_IBPT WHERE ID_NCM = ?")))
        return fail(del, QStringLiteral("TB_ALIQ_IBPT"));

    // Both statements take the same values in the same order, the key last.
    auto bind = [](QSqlQuery &q, const IbptRow &r, int id) {
        // Fifteen values, in the order of the SET list with the ID last. That matches both the
        // UPDATE's WHERE placeholder and the INSERT's column list.
        const QVariant values[] = {r.ncm,
                                   textOrNull(r.descricao),
                                   r.vigIni,
                                   r.vigFim,
                                   textOrNull(r.ex),
                                   r.aliqNac,
                                   r.aliqImp,
                                   r.aliqEst,
                                   r.aliqMun,
                                   QVariant(QMetaType::fromType<QString>()), // TABELA: not in the file
                                   textOrNull(r.tipo),
                                   textOrNull(r.chave),
                                   textOrNull(r.fonte),
                                   textOrNull(r.versao),
                                   id};
        for (int i = 0; i < int(std::size(values)); ++i)
            q.bindValue(i, values[i]);
    };

    // Rows that will be rewritten in place, and the keys left over.
    QList<int> ids(parsed.size(), 0);
    // A 0 in ids means no existing row matched. When the file repeats a key that the table holds
    // once, only the first occurrence reuses the ID.
    for (int i = 0; i < parsed.size(); ++i) {
        auto it = existing.find(ibptKey(parsed[i].ncm, parsed[i].ex, parsed[i].tipo));
        if (it != existing.end() && !it->isEmpty())
            ids[i] = it->takeFirst();
    }
    // The IDs still in the map belong to keys the file no longer has, and they are deleted before
    // the updates and inserts.
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        for (int id : *it) {
            del.bindValue(0, id);
            if (!del.exec())
                return fail(del, QStringLiteral("TB_ALIQ_IBPT %1").arg(id));
        }
    }
    // Example: the table holds IDs 1–3 with keys A, B, C and the file has A, C, D. Then 1 and 3
    // are updated, 2 is deleted and D is inserted as 4.
    int next = maxId;
    for (int i = 0; i < parsed.size(); ++i) {
        const IbptRow &r = parsed.at(i);
        QSqlQuery &q = ids[i] ? upd : ins;
        const int id = ids[i] ? ids[i] : ++next;
        bind(q, r, id);
        if (!q.exec())
            return fail(q, QStringLiteral("NCM %1").arg(r.ncm));
    }
    // When the commit fails, the rollback ends the transaction and the error is the commit's.
    if (!db.commit()) {
        setError(error, db.lastError().text());
        db.rollback();
        return false;
    }
    // *rows is set only on success; it was zeroed at entry.
    if (rows)
        *rows = int(parsed.size());
    return true;
}

} // namespace tramel::db
