/*
 * Splits a statement into tokens, one token ahead of the parser. The constructor reads the first
 * token, peek shows it, and take returns it while reading the next, so the parser decides on the
 * current token before consuming it. Keywords from a fixed list become lower-case Words. Other
 * identifiers and bracketed names become Names kept as written. Quoted text, #…# dates, numbers
 * and operator symbols each get their own kind. Each malformed token throws the Error from
 * syntaxError with a one-based character position. Only a reference to the statement is kept, so
 * the string must outlive the lexer.
 */
#pragma once

#include "jet/value.h"

#include <QString>
#include <QStringList>

// The tokens shared by the query evaluator and kovcall-mkdb's statements.
namespace jet::detail {

// Every lexer and parser failure goes through here, so callers can tell syntax errors apart by
// errc::SyntaxError.
inline Error syntaxError(const QString& what) {
    return Error(errc::SyntaxError, QStringLiteral("구문 오류: %1").arg(what));
}

struct Token {
    enum Kind { End, Word, Name, Text, Number, Date, Symbol };
    Kind kind = End;
    QString text; // words in lower case; names as written
    // Zero-based index of the token's first character after skipped whitespace; messages add 1,
    // and End gets the string's length.
    int pos = 0;
};

class Lexer {
public:
    // Reading the first token here means a bad opening token throws from the constructor itself.
    explicit Lexer(const QString& s) : s_(s) { next(); }
    const Token& peek() const { return tok_; }
    Token take() {
        Token t = tok_;
        next();
        return t;
    }
    bool isWord(const char* w) const { return tok_.kind == Token::Word && tok_.text == w; }
    bool isSymbol(const char* sym) const { return tok_.kind == Token::Symbol && tok_.text == sym; }
    // A name that is a keyword only to kovcall-mkdb (create, table, insert…).
    bool isName(const char* w) const {
        return tok_.kind == Token::Name &&
               tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // Consumes the keyword or throws with its upper-case form and the position found, e.g. a
    // missing FROM reports FROM.
    void expectWord(const char* w) {
        if (!isWord(w))
            throw syntaxError(
                QStringLiteral("'%1' 이(가) 와야 할 자리(%2번째 글자)에 '%3' 이(가) 있습니다.")
                    .arg(QString::fromLatin1(w).toUpper())
                    .arg(tok_.pos + 1)
                    .arg(describe()));
        next();
    }
    QString describe() const {
        return tok_.kind == Token::End ? QStringLiteral("문장의 끝") : tok_.text;
    }

private:
    // Any character above 0x7f counts, so identifiers written in Hangul or other non-ASCII scripts
    // lex as names without brackets.
    static bool nameChar(QChar c) {
        return c.isLetterOrNumber() || c == '_' || c == '$' || c == '@' || c.unicode() > 0x7f;
    }
    void next() {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        tok_ = Token();
        tok_.pos = int(i_);
        if (i_ >= s_.size())
            return;
        const QChar c = s_[i_];
        // Either quote may delimit text, and a doubled delimiter inside stands for one: 'it''s'
        // yields it's, while "a'b" keeps its single quote.
        if (c == '\'' || c == '"') {
            QString v;
            ++i_;
            for (;;) {
                if (i_ >= s_.size())
                    throw syntaxError(
                        QStringLiteral("닫히지 않은 문자열이 %1번째 글자에서 시작합니다.")
                            .arg(tok_.pos + 1));
                if (s_[i_] == c) {
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
                        v += c;
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                v += s_[i_++];
            }
            tok_.kind = Token::Text;
            tok_.text = v;
        } else if (c == '#') {
            // Everything between the two # signs is kept raw; the parser's parseDateLiteral
            // decides whether it is a date.
            const qsizetype end = s_.indexOf('#', i_ + 1);
            if (end < 0)
                throw syntaxError(QStringLiteral("닫히지 않은 날짜가 %1번째 글자에서 시작합니다.")
                                      .arg(tok_.pos + 1));
            tok_.kind = Token::Date;
            tok_.text = s_.mid(i_ + 1, end - i_ - 1);
            i_ = end + 1;
        } else if (c == '[') {
            // A bracketed name may hold spaces or a keyword: [from] becomes a Name, so it can be
            // used as a column. [] gives an empty name that Parser::name refuses.
            const qsizetype end = s_.indexOf(']', i_ + 1);
            if (end < 0)
                throw syntaxError(QStringLiteral("닫히지 않은 [ 이(가) %1번째 글자에 있습니다.")
                                      .arg(tok_.pos + 1));
            tok_.kind = Token::Name;
            tok_.text = s_.mid(i_ + 1, end - i_ - 1);
            i_ = end + 1;
        } else if (c.isDigit() || (c == '.' && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) {
            const qsizetype b = i_;
            // Digits and dots are taken greedily, so 1.2.3 becomes one token that the parser later
            // fails to convert.
            while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == '.'))
                ++i_;
            // The exponent is taken only when a digit follows the optional sign: 2e+5 is one
            // number, while 2e leaves e behind and trips the check below.
            if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
                qsizetype j = i_ + 1;
                if (j < s_.size() && (s_[j] == '+' || s_[j] == '-'))
                    ++j;
                if (j < s_.size() && s_[j].isDigit()) {
                    i_ = j;
                    while (i_ < s_.size() && s_[i_].isDigit())
                        ++i_;
                }
            }
            tok_.kind = Token::Number;
            tok_.text = s_.mid(b, i_ - b);
            // A number running straight into a name character, as in 12abc, is refused instead of
            // being split into 12 and abc.
            if (i_ < s_.size() && nameChar(s_[i_]))
                throw syntaxError(QStringLiteral("%1번째 글자의 '%2' 은(는) 수가 아닙니다.")
                                      .arg(tok_.pos + 1)
                                      .arg(tok_.text + s_[i_]));
        } else if (nameChar(c)) {
            const qsizetype b = i_;
            while (i_ < s_.size() && nameChar(s_[i_]))
                ++i_;
            tok_.text = s_.mid(b, i_ - b);
            static const QStringList words = {"select", "from", "where", "order", "by",   "asc",
                                              "desc",   "and",  "or",    "not",   "seek", "index",
                                              "null",   "is",   "true",  "false"};
            const QString lower = tok_.text.toLower();
            if (words.contains(lower)) {
                tok_.kind = Token::Word;
                tok_.text = lower;
            } else {
                tok_.kind = Token::Name;
            }
        } else {
            // Two-character operators are tried first so that <= is never read as < followed by =.
            static const QStringList twoChar = {"<>", "<=", ">=", "!="};
            const QString two = s_.mid(i_, 2);
            tok_.kind = Token::Symbol;
            if (twoChar.contains(two)) {
                tok_.text = two;
                i_ += 2;
            } else if (QStringLiteral("=<>(),*;-+").contains(c)) {
                tok_.text = c;
                ++i_;
            } else {
                throw syntaxError(QStringLiteral("%1번째 글자 '%2' 을(를) 알 수 없습니다.")
                                      .arg(tok_.pos + 1)
                                      .arg(c));
            }
        }
    }

    const QString& s_;
    qsizetype i_ = 0;
    Token tok_;
};

} // namespace jet::detail
