/*
 * Runs SELECT and SEEK statements against a Jet file. Parser turns each statement's tokens into a
 * Statement with an Expr tree. bind then resolves names against the table's TableInfo, checks that
 * compared types match and turns a seek into an equality condition. runQueries groups statements
 * by table, and runTable walks each table once for its group. Each row goes through a shared
 * RowCache to the three-valued evaluator, and matches are collected and sorted. Every statement
 * ends as an Outcome holding either a Result or the Error that stopped it. The path overload also
 * refuses results if the file changed during the read.
 */
#include "jet/query.h"

#include "jet/lexer.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace jet {

// Rethrows a stored Error, so runQuery and other callers that want rows get the failure as an
// exception.
const Result& Outcome::result() const {
    if (const Error* e = std::get_if<Error>(&v_))
        throw *e;
    return std::get<Result>(v_);
}

// Precondition: the outcome holds an Error; otherwise std::get throws std::bad_variant_access.
const Error& Outcome::error() const {
    return std::get<Error>(v_);
}

// Doubles each single quote so the Lexer reads the text back unchanged: O'Neil becomes 'O''Neil'.
QString textLiteral(const QString& text) {
    QString s = text;
    s.replace('\'', QStringLiteral("''"));
    return '\'' + s + '\'';
}

using detail::Lexer;
using detail::syntaxError;
using detail::Token;

namespace {

// ---- statements ----

enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge };

// One side of a condition: either a column named in the statement, whose position bind fills in,
// or a literal.
struct Operand {
    bool isColumn = false;
    QString name;    // a column's name as written
    // Stays -1 until bindOperand runs; costOf treats an unbound column as free.
    int column = -1; // bound position
    Value literal;   // Text, Number (as Kind::Number or Integer) or DateTime
    bool literalIsDate = false;
};

// And and Or hold their whole chain, so a long list of conditions never nests.
struct Expr {
    // The kind selects which fields matter: parts for And, Or and Not; l and r with cmp for
    // Compare; l with negate for IsNull.
    enum Kind { And, Or, Not, Compare, IsNull } kind = Compare;
    std::vector<std::unique_ptr<Expr>> parts; // And, Or: the terms; Not: the one negated
    Operand l, r;
    Cmp cmp = Cmp::Eq;
    bool negate = false; // IS NOT NULL
    // An integer column against a number: compared on the stored integer, column on the left
    // when fastLeft.
    int fastColumn = -1;
    bool fastLeft = true;
    double fastNumber = 0;
};

struct OrderKey {
    QString name;
    int column = -1;
    bool descending = false;
};

// A seek fills table, indexName and seekKey. bind turns it into a where condition with star set,
// so from then on it runs like a select that stops at its first match.
struct Statement {
    bool seek = false;
    bool star = false;
    QStringList selectNames;
    std::vector<int> select;
    QString table;
    std::unique_ptr<Expr> where;
    std::vector<OrderKey> order;
    QString indexName;
    Operand seekKey;
};

// Recursive descent over the Lexer. The grammar is SEEK table INDEX name = literal, or SELECT
// *|columns FROM table [WHERE condition] [ORDER BY column [ASC|DESC], …], with one optional
// trailing semicolon.
class Parser {
public:
    explicit Parser(const QString& s) : lx_(s) {}

    Statement statement() {
        Statement st;
        if (lx_.isWord("seek")) {
            lx_.take();
            st.seek = true;
            st.table = name("테이블 이름");
            lx_.expectWord("index");
            st.indexName = name("인덱스 이름");
            if (!lx_.isSymbol("="))
                throw syntaxError(QStringLiteral("SEEK 에는 = 와 찾을 값이 와야 합니다."));
            lx_.take();
            st.seekKey = literal();
        } else {
            lx_.expectWord("select");
            if (lx_.isSymbol("*")) {
                lx_.take();
                st.star = true;
            } else {
                st.selectNames << name("열 이름");
                while (lx_.isSymbol(",")) {
                    lx_.take();
                    st.selectNames << name("열 이름");
                }
            }
            lx_.expectWord("from");
            st.table = name("테이블 이름");
            if (lx_.isWord("where")) {
                lx_.take();
                st.where = orExpr();
            }
            if (lx_.isWord("order")) {
                lx_.take();
                lx_.expectWord("by");
                for (;;) {
                    OrderKey k;
                    k.name = name("정렬할 열 이름");
                    if (lx_.isWord("asc")) {
                        lx_.take();
                    } else if (lx_.isWord("desc")) {
                        lx_.take();
                        k.descending = true;
                    }
                    st.order.push_back(k);
                    if (!lx_.isSymbol(","))
                        break;
                    lx_.take();
                }
            }
        }
        if (lx_.isSymbol(";"))
            lx_.take();
        // Anything left after a complete statement is refused, e.g. a second statement after the
        // semicolon.
        if (lx_.peek().kind != Token::End)
            throw syntaxError(QStringLiteral("%1번째 글자의 '%2' 부터는 알 수 없는 문장입니다.")
                                  .arg(lx_.peek().pos + 1)
                                  .arg(lx_.describe()));
        return st;
    }

private:
    // Only a Name token is accepted, so an unbracketed keyword cannot stand for a table or column.
    // The empty name from [] is refused too.
    QString name(const QString& what) {
        if (lx_.peek().kind != Token::Name || lx_.peek().text.isEmpty())
            throw syntaxError(
                QStringLiteral("%1번째 글자에 %2 이(가) 와야 하는데 '%3' 이(가) 있습니다.")
                    .arg(lx_.peek().pos + 1)
                    .arg(what, lx_.describe()));
        return lx_.take().text;
    }

    // OR binds loosest, then AND, then NOT, parentheses and comparisons: a=1 or b=2 and c=3 parses
    // as Or[a=1, And[b=2, c=3]].
    std::unique_ptr<Expr> orExpr() { return chain(Expr::Or, "or", &Parser::andExpr); }
    std::unique_ptr<Expr> andExpr() { return chain(Expr::And, "and", &Parser::notExpr); }
    // A single term is returned as it is, without a one-element And or Or around it.
    std::unique_ptr<Expr> chain(Expr::Kind kind, const char* word,
                                std::unique_ptr<Expr> (Parser::*term)()) {
        auto e = (this->*term)();
        if (!lx_.isWord(word))
            return e;
        auto n = std::make_unique<Expr>();
        n->kind = kind;
        n->parts.push_back(std::move(e));
        while (lx_.isWord(word)) {
            lx_.take();
            n->parts.push_back((this->*term)());
        }
        return n;
    }
    // Each parenthesis and NOT costs the parser and the evaluator a level of the stack; beyond
    // this a statement is refused rather than the program overflowing.
    static constexpr int kMaxNesting = 200;
    // Counts depth on entry and undoes it on every exit, including when a deeper level throws, so
    // the counter stays accurate for the rest of the parse.
    struct Nesting {
        explicit Nesting(Parser& p) : p_(p) {
            if (++p_.nesting_ > kMaxNesting)
                throw syntaxError(
                    QStringLiteral("%1번째 글자: 괄호와 NOT 은 %2 겹까지만 쓸 수 있습니다.")
                        .arg(p_.lx_.peek().pos + 1)
                        .arg(kMaxNesting));
        }
        ~Nesting() { --p_.nesting_; }
        Parser& p_;
    };
    // NOT recurses into itself, so not not a=1 costs two levels of nesting.
    std::unique_ptr<Expr> notExpr() {
        if (lx_.isWord("not")) {
            Nesting level(*this);
            lx_.take();
            auto n = std::make_unique<Expr>();
            n->kind = Expr::Not;
            n->parts.push_back(notExpr());
            return n;
        }
        if (lx_.isSymbol("(")) {
            Nesting level(*this);
            lx_.take();
            auto e = orExpr();
            if (!lx_.isSymbol(")"))
                throw syntaxError(
                    QStringLiteral("%1번째 글자에 ) 이(가) 와야 합니다.").arg(lx_.peek().pos + 1));
            lx_.take();
            return e;
        }
        auto e = std::make_unique<Expr>();
        e->l = operand();
        if (lx_.isWord("is")) {
            lx_.take();
            e->kind = Expr::IsNull;
            if (lx_.isWord("not")) {
                lx_.take();
                e->negate = true;
            }
            lx_.expectWord("null");
            return e;
        }
        static const QList<std::pair<QString, Cmp>> ops = {
            {"=", Cmp::Eq},  {"<>", Cmp::Ne}, {"!=", Cmp::Ne}, {"<", Cmp::Lt},
            {"<=", Cmp::Le}, {">", Cmp::Gt},  {">=", Cmp::Ge}};
        bool found = false;
        // Symbol texts are exact and distinct, so at most one entry matches.
        for (const auto& [sym, op] : ops)
            if (lx_.peek().kind == Token::Symbol && lx_.peek().text == sym) {
                e->cmp = op;
                found = true;
            }
        if (!found)
            throw syntaxError(
                QStringLiteral(
                    "%1번째 글자에 비교 연산자(= <> < <= > >=)가 와야 하는데 '%2' 이(가) 있습니다.")
                    .arg(lx_.peek().pos + 1)
                    .arg(lx_.describe()));
        lx_.take();
        e->r = operand();
        return e;
    }
    // A Name is always a column, so a condition may compare two columns, as in a = b.
    Operand operand() {
        if (lx_.peek().kind == Token::Name) {
            Operand o;
            o.isColumn = true;
            o.name = lx_.take().text;
            return o;
        }
        return literal();
    }
    // A sign is allowed only before a number: -5 gives Integer -5. A number that does not fit a
    // long long, such as 1.5, falls back to a double. TRUE and FALSE become -1 and 0, and NULL
    // becomes the null Value.
    Operand literal() {
        Operand o;
        bool negative = false;
        if (lx_.isSymbol("-") || lx_.isSymbol("+")) {
            negative = lx_.take().text == "-";
            if (lx_.peek().kind != Token::Number)
                throw syntaxError(
                    QStringLiteral("%1번째 글자에 수가 와야 합니다.").arg(lx_.peek().pos + 1));
        }
        const Token t = lx_.take();
        switch (t.kind) {
        case Token::Text:
            o.literal = Value::fromText(t.text);
            return o;
        case Token::Number: {
            bool ok = false;
            const qlonglong i = t.text.toLongLong(&ok);
            if (ok) {
                o.literal = Value::fromInteger(negative ? -i : i);
            } else {
                const double d = t.text.toDouble(&ok);
                if (!ok)
                    throw syntaxError(QStringLiteral("'%1' 은(는) 수가 아닙니다.").arg(t.text));
                o.literal = Value::fromNumber(negative ? -d : d);
            }
            return o;
        }
        case Token::Date: {
            double days = 0;
            if (!parseDateLiteral(t.text, &days))
                throw syntaxError(QStringLiteral("#%1# 은(는) 날짜가 아닙니다.").arg(t.text));
            o.literal = Value::fromDate(days);
            o.literalIsDate = true;
            return o;
        }
        case Token::Word:
            if (t.text == "true" || t.text == "false") {
                o.literal = Value::fromInteger(t.text == "true" ? -1 : 0);
                return o;
            }
            if (t.text == "null") {
                o.literal = Value::null();
                return o;
            }
            break;
        default:
            break;
        }
        throw syntaxError(
            QStringLiteral("%1번째 글자에 열 이름이나 값이 와야 하는데 '%2' 이(가) 있습니다.")
                .arg(t.pos + 1)
                .arg(t.kind == Token::End ? QStringLiteral("문장의 끝") : t.text));
    }

    Lexer lx_;
    int nesting_ = 0;
};

// ---- binding: names to columns, literals to the column's type ----

enum class Family { Text, Number, Date, Other };

// Groups column types by what they may be compared with; any type not listed, such as binary data,
// ends up in Other and can be neither compared nor sorted.
Family familyOf(ColumnType t) {
    switch (t) {
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Guid:
        return Family::Text;
    case ColumnType::DateTime:
        return Family::Date;
    case ColumnType::Boolean:
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Currency:
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::Numeric:
        return Family::Number;
    default:
        return Family::Other;
    }
}

// A column takes its family from its type. A null literal is Other, a #…# literal or converted
// text is Date, and any other literal is Text or Number by its kind.
Family familyOf(const Operand& o, const TableInfo& t) {
    if (o.isColumn)
        return familyOf(t.columns[size_t(o.column)].type);
    if (o.literal.isNull())
        return Family::Other;
    if (o.literalIsDate)
        return Family::Date;
    return o.literal.kind == Value::Kind::Text ? Family::Text : Family::Number;
}

Error columnError(const QString& name, const TableInfo& t) {
    return Error(errc::ColumnNotFound,
                 QStringLiteral("'%1' 열이 '%2' 테이블에 없습니다.").arg(name, t.name));
}

int bindColumn(const QString& name, const TableInfo& t) {
    const int c = t.columnIndex(name);
    if (c < 0)
        throw columnError(name, t);
    return c;
}

QString describeOperand(const Operand& o) {
    if (o.isColumn)
        return o.name;
    if (o.literal.kind == Value::Kind::Text)
        return textLiteral(o.literal.text);
    return o.literal.toText();
}

// Literals need no binding; an unknown column name throws ColumnNotFound.
void bindOperand(Operand& o, const TableInfo& t) {
    if (o.isColumn)
        o.column = bindColumn(o.name, t);
}

// Jet compares like with like: text with text, numbers and dates with numbers and dates. A text
// literal against a date/time column is read as a date first; anything else that does not pair
// up is the type mismatch Jet reports, never a guess.
void bindCompare(Expr& e, const TableInfo& t) {
    bindOperand(e.l, t);
    bindOperand(e.r, t);
    // A comparison with a NULL literal skips the type check. At evaluation it is always Unknown,
    // so x = null matches no row; IS NULL is needed for that.
    if (e.l.literal.isNull() && !e.l.isColumn)
        return;
    if (e.r.literal.isNull() && !e.r.isColumn)
        return;
    auto dateFromText = [](Operand& lit, Operand& col, const TableInfo& tab) {
        if (!lit.isColumn && col.isColumn && lit.literal.kind == Value::Kind::Text &&
            familyOf(tab.columns[size_t(col.column)].type) == Family::Date) {
            double days = 0;
            if (!parseDateLiteral(lit.literal.text, &days))
                throw Error(
                    errc::TypeMismatch,
                    QStringLiteral(
                        "조건식의 데이터 형식이 일치하지 않습니다: %1 은(는) 날짜/시간이 아닙니다.")
                        .arg(textLiteral(lit.literal.text)));
            lit.literal = Value::fromDate(days);
            lit.literalIsDate = true;
        }
    };
    // Tried both ways so that a text literal converts whether it sits left or right of the
    // date/time column.
    dateFromText(e.r, e.l, t);
    dateFromText(e.l, e.r, t);
    // Dates fold into numbers, so a date/time column compares with a #…# literal or a plain number
    // of days alike.
    Family a = familyOf(e.l, t), b = familyOf(e.r, t);
    if (a == Family::Date)
        a = Family::Number;
    if (b == Family::Date)
        b = Family::Number;
    auto integerColumn = [&](const Operand& o) {
        if (!o.isColumn)
            return false;
        const ColumnType type = t.columns[size_t(o.column)].type;
        return type == ColumnType::Byte || type == ColumnType::Integer || type == ColumnType::Long;
    };
    auto number = [](const Operand& o) {
        return !o.isColumn && !o.literalIsDate &&
               (o.literal.kind == Value::Kind::Integer || o.literal.kind == Value::Kind::Number);
    };
    // room = 12 sets fastColumn to room, fastLeft true and fastNumber 12; 12 < room sets fastLeft
    // false, and evaluate negates the result to restore the order.
    if (integerColumn(e.l) && number(e.r)) {
        e.fastColumn = e.l.column;
        e.fastLeft = true;
        e.fastNumber = e.r.literal.toDouble();
    } else if (integerColumn(e.r) && number(e.l)) {
        e.fastColumn = e.r.column;
        e.fastLeft = false;
        e.fastNumber = e.l.literal.toDouble();
    }
    // Reached after the fast path is set, so a mismatch still throws here before any row is read.
    if (a == Family::Other || b == Family::Other || a != b)
        throw Error(
            errc::TypeMismatch,
            QStringLiteral(
                "조건식의 데이터 형식이 일치하지 않습니다: %1 와(과) %2 은(는) 비교할 수 없습니다.")
                .arg(describeOperand(e.l), describeOperand(e.r)));
}

// What evaluating a condition costs a row, roughly: a text column must be decoded, a number is
// read as it stands.
int costOf(const Operand& o, const TableInfo& t) {
    // Literals cost 0, a number or date column 1, a text column 8: name = 'x' and room = 3 costs 8
    // for the first term and 1 for the second.
    if (!o.isColumn || o.column < 0)
        return 0;
    return familyOf(t.columns[size_t(o.column)].type) == Family::Text ? 8 : 1;
}

int costOf(const Expr& e, const TableInfo& t) {
    switch (e.kind) {
    case Expr::And:
    case Expr::Or:
    case Expr::Not: {
        int cost = 0;
        for (const auto& p : e.parts)
            cost += costOf(*p, t);
        return cost;
    }
    case Expr::IsNull:
        return costOf(e.l, t);
    case Expr::Compare:
        return costOf(e.l, t) + costOf(e.r, t);
    }
    return 0;
}

// Children are bound before sorting because costOf counts an unbound column as 0, which would
// leave the order arbitrary.
void bindExpr(Expr& e, const TableInfo& t) {
    switch (e.kind) {
    case Expr::And:
    case Expr::Or:
        for (auto& p : e.parts)
            bindExpr(*p, t);
        // Both are commutative in three-valued logic and have no side effects, so the cheaper
        // terms go first: a room's number rules out most rows before their day is decoded.
        std::stable_sort(e.parts.begin(), e.parts.end(), [&](const auto& x, const auto& y) {
            return costOf(*x, t) < costOf(*y, t);
        });
        break;
    case Expr::Not:
        for (auto& p : e.parts)
            bindExpr(*p, t);
        break;
    case Expr::IsNull:
        bindOperand(e.l, t);
        break;
    case Expr::Compare:
        bindCompare(e, t);
        break;
    }
}

// For a seek, the index is matched by name without regard to case. An index with no columns is
// refused like a missing one. Only the index's first column is compared with the key.
void bind(Statement& st, const TableInfo& t) {
    if (st.seek) {
        const Index* idx = nullptr;
        for (const Index& i : t.indexes)
            if (i.name.compare(st.indexName, Qt::CaseInsensitive) == 0)
                idx = &i;
        if (!idx || idx->columns.isEmpty())
            throw Error(errc::IndexNotFound,
                        QStringLiteral("'%1' 은(는) '%2' 테이블의 인덱스가 아닙니다.")
                            .arg(st.indexName, t.name));
        // The seek is the condition "key = value" on the index's first column.
        auto e = std::make_unique<Expr>();
        e->l.isColumn = true;
        e->l.name = idx->columns.first();
        // The key goes through bindCompare like any condition, so a text key on a date/time column
        // is converted and a mismatched type throws TypeMismatch.
        e->r = st.seekKey;
        bindCompare(*e, t);
        st.where = std::move(e);
        st.star = true;
    }
    if (st.star) {
        for (size_t c = 0; c < t.columns.size(); ++c)
            st.select.push_back(int(c));
    } else {
        for (const QString& n : st.selectNames)
            st.select.push_back(bindColumn(n, t));
    }
    if (st.where)
        bindExpr(*st.where, t);
    // Order keys must be Text, Number or Date columns; a column in Other cannot be sorted.
    for (OrderKey& k : st.order) {
        k.column = bindColumn(k.name, t);
        if (familyOf(t.columns[size_t(k.column)].type) == Family::Other)
            throw Error(errc::TypeMismatch,
                        QStringLiteral("'%1' 열로는 정렬할 수 없습니다.").arg(k.name));
    }
}

// ---- evaluation ----

// Values of the current row, each decoded once however many statements ask for it.
class RowCache {
public:
    // One slot and flag per column of the table; reset clears the flags for each new row, and
    // stale values are overwritten when a column is asked for again.
    explicit RowCache(size_t columns) : values_(columns), have_(columns, false) {}
    void reset(const Row* row) {
        row_ = row;
        std::fill(have_.begin(), have_.end(), false);
    }
    // An integer column as stored; false when it is none or already decoded.
    bool integer(int c, qint64* value, bool* isNull) {
        // Once a column has been decoded through operator[], this declines, so the caller reuses
        // the cached Value.
        return !have_[size_t(c)] && row_->integer(c, value, isNull);
    }
    const Value& operator[](int c) {
        if (!have_[size_t(c)]) {
            values_[size_t(c)] = row_->value(c);
            have_[size_t(c)] = true;
        }
        return values_[size_t(c)];
    }

private:
    const Row* row_ = nullptr;
    std::vector<Value> values_;
    std::vector<bool> have_;
};

// Text compares as Jet's general sort order does for the clinic's data: without regard to case.
int compareValues(const Value& a, const Value& b) {
    if (a.kind == Value::Kind::Text && b.kind == Value::Kind::Text)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

enum class Tri { False, True, Unknown };

const Value& operandValue(const Operand& o, RowCache& row) {
    return o.isColumn ? row[o.column] : o.literal;
}

// SQL three-valued logic: a comparison involving null is Unknown, and a row is kept only when its
// condition is True.
Tri evaluate(const Expr& e, RowCache& row) {
    switch (e.kind) {
    case Expr::And:
    case Expr::Or: {
        // The chain stops at the first term that decides it; Unknown only when none does.
        const Tri decides = e.kind == Expr::And ? Tri::False : Tri::True;
        bool unknown = false;
        for (const auto& p : e.parts) {
            const Tri v = evaluate(*p, row);
            if (v == decides)
                return decides;
            unknown = unknown || v == Tri::Unknown;
        }
        if (unknown)
            return Tri::Unknown;
        return e.kind == Expr::And ? Tri::True : Tri::False;
    }
    case Expr::Not: {
        const Tri a = evaluate(*e.parts.front(), row);
        // Not of Unknown stays Unknown, so not x = 1 also skips rows where x is null.
        return a == Tri::Unknown ? a : (a == Tri::True ? Tri::False : Tri::True);
    }
    case Expr::IsNull: {
        const bool isNull = operandValue(e.l, row).isNull();
        // IS [NOT] NULL never yields Unknown.
        return (isNull != e.negate) ? Tri::True : Tri::False;
    }
    case Expr::Compare: {
        int c = 0;
        qint64 stored = 0;
        bool isNull = false;
        // With room stored as 3, 5 > room gives x=3 and y=5, so c=-1. fastLeft is false, so c
        // becomes 1, and Gt yields True.
        if (e.fastColumn >= 0 && row.integer(e.fastColumn, &stored, &isNull)) {
            if (isNull)
                return Tri::Unknown;
            const double x = double(stored), y = e.fastNumber;
            c = x < y ? -1 : (x > y ? 1 : 0);
            if (!e.fastLeft)
                c = -c;
        } else {
            const Value& a = operandValue(e.l, row);
            const Value& b = operandValue(e.r, row);
            if (a.isNull() || b.isNull())
                return Tri::Unknown;
            c = compareValues(a, b);
        }
        bool r = false;
        switch (e.cmp) {
        case Cmp::Eq:
            r = c == 0;
            break;
        case Cmp::Ne:
            r = c != 0;
            break;
        case Cmp::Lt:
            r = c < 0;
            break;
        case Cmp::Le:
            r = c <= 0;
            break;
        case Cmp::Gt:
            r = c > 0;
            break;
        case Cmp::Ge:
            r = c >= 0;
            break;
        }
        return r ? Tri::True : Tri::False;
    }
    }
    return Tri::Unknown;
}

// Null sorts before every value ascending, after every value descending, as in Jet.
int compareKeys(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    return compareValues(a, b);
}

// outcome is the statement's position in the caller's list. rows holds the matches for this
// statement, each with its trailing sort keys.
struct Job {
    size_t outcome = 0;
    Statement st;
    std::vector<std::vector<Value>> rows; // selected columns, then the order keys
    bool done = false;                    // a seek that found its row
};

// A file is taken as unchanged only when both its size and its modification time are the same.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
    const QFileInfo fi(path);
    return {fi.size(), fi.lastModified()};
}

// open counts jobs that can still take rows, and only a seek's first match lowers it. The walk
// therefore stops early only when every job in the group is a seek that has found its row; one
// select keeps it to the table's end.
void runTable(const Database& db, const TableInfo& info, std::vector<Job*>& jobs) {
    RowCache cache(info.columns.size());
    size_t open = jobs.size();
    db.scan(info.name, [&](const Row& row) {
        cache.reset(&row);
        for (Job* j : jobs) {
            if (j->done)
                continue;
            if (j->st.where && evaluate(*j->st.where, cache) != Tri::True)
                continue;
            // Order keys are appended after the selected columns, so a query can sort on a column
            // it does not return; they are trimmed off after sorting.
            std::vector<Value> out;
            out.reserve(j->st.select.size() + j->st.order.size());
            for (int c : j->st.select)
                out.push_back(cache[c]);
            for (const OrderKey& k : j->st.order)
                out.push_back(cache[k.column]);
            j->rows.push_back(std::move(out));
            if (j->st.seek) {
                j->done = true;
                --open;
            }
        }
        return open > 0;
    });
    for (Job* j : jobs) {
        const size_t first = j->st.select.size();
        const auto& order = j->st.order;
        if (!order.empty())
            std::stable_sort(j->rows.begin(), j->rows.end(),
                             [&](const std::vector<Value>& x, const std::vector<Value>& y) {
                                 for (size_t k = 0; k < order.size(); ++k) {
                                     int c = compareKeys(x[first + k], y[first + k]);
                                     if (order[k].descending)
                                         c = -c;
                                     if (c != 0)
                                         return c < 0;
                                 }
                                 return false;
                             });
        for (auto& r : j->rows)
            r.resize(first);
    }
}

} // namespace

// Parses only; names are not checked against any table. A bad statement throws its syntax Error.
void checkSyntax(const QString& statement) {
    Parser(statement).statement();
}

// Each statement gets an Outcome at its own position. Parse errors are recorded at once, and the
// rest are grouped by table name without regard to case.
std::vector<Outcome> runQueries(const Database& db, const QStringList& statements) {
    // Slots are filled out of order. Each one ends up set by a parse error, a bind error, a table
    // or scan error, or a result, so the final unwrap always finds a value.
    std::vector<std::optional<Outcome>> out(size_t(statements.size()));
    std::vector<std::unique_ptr<Job>> jobs;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        try {
            auto j = std::make_unique<Job>();
            j->outcome = size_t(i);
            j->st = Parser(statements[i]).statement();
            jobs.push_back(std::move(j));
        } catch (const Error& e) {
            out[size_t(i)] = Outcome(e);
        }
    }
    // One walk per table serves every statement on it.
    std::vector<bool> taken(jobs.size(), false);
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (taken[i])
            continue;
        std::vector<Job*> group;
        for (size_t k = i; k < jobs.size(); ++k)
            if (!taken[k] &&
                jobs[k]->st.table.compare(jobs[i]->st.table, Qt::CaseInsensitive) == 0) {
                group.push_back(jobs[k].get());
                taken[k] = true;
            }
        try {
            // A failure to read the table, or to walk it, becomes the Outcome of every statement
            // in the group.
            const TableInfo info = db.table(jobs[i]->st.table);
            std::vector<Job*> bound;
            // A statement that fails to bind gets its own error without stopping the others on the
            // same table.
            for (Job* j : group) {
                try {
                    bind(j->st, info);
                    bound.push_back(j);
                } catch (const Error& e) {
                    out[j->outcome] = Outcome(e);
                }
            }
            if (!bound.empty())
                runTable(db, info, bound);
            for (Job* j : bound) {
                Result r;
                for (int c : j->st.select)
                    r.columns.push_back(info.columns[size_t(c)]);
                r.rows = std::move(j->rows);
                out[j->outcome] = Outcome(std::move(r));
            }
        } catch (const Error& e) {
            for (Job* j : group)
                out[j->outcome] = Outcome(e);
        }
    }
    std::vector<Outcome> result;
    result.reserve(out.size());
    for (auto& o : out)
        result.push_back(std::move(*o));
    return result;
}

// The stamp is taken before opening. If it differs afterwards, every statement gets the same
// CannotOpen error. A failure to open likewise fails each statement with one shared error.
std::vector<Outcome> runQueries(const QString& path, const QStringList& statements) {
    const FileStamp before = stampOf(path);
    try {
        const std::unique_ptr<Database> db = Database::open(path);
        std::vector<Outcome> out = runQueries(*db, statements);
        // Rows read while another program rewrote the file may mix old and new pages.
        if (!(stampOf(path) == before))
            throw Error(
                errc::CannotOpen,
                QStringLiteral("'%1' 을(를) 읽는 동안 파일이 바뀌었습니다. 다시 읽어야 합니다.")
                    .arg(path));
        return out;
    } catch (const Error& e) {
        return std::vector<Outcome>(size_t(statements.size()), Outcome(e));
    }
}

// Runs one statement and returns its rows, throwing its Error instead of returning an Outcome.
Result runQuery(const QString& path, const QString& statement) {
    return runQueries(path, {statement}).front().result();
}

} // namespace jet
