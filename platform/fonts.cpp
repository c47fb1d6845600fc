#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace platform {

void installKoreanFontSubstitutes() {
    const QStringList families = QFontDatabase::families();
    // Keeps only the wanted names the font database holds, in the order given, comparing without
    // regard to case.
    auto pick = [&](const QStringList& wanted) {
        QStringList present;
        for (const QString& w : wanted)
            if (families.contains(w, Qt::CaseInsensitive))
                present << w;
        return present;
    };
    // Gulim and Dotum are gothic (sans) faces; the "체" variants are their fixed-pitch forms.
    const QStringList proportional = pick({"NanumGothic", "Nanum Gothic", "NanumBarunGothic"});
    const QStringList fixed = pick({"NanumGothicCoding", "NanumGothic Coding", "NanumGothic"});
    const struct {
        const char* name;
        const QStringList& subs;
    } map[] = {
        {"굴림", proportional},  {"Gulim", proportional}, {"돋움", proportional},
        {"Dotum", proportional}, {"굴림체", fixed},       {"GulimChe", fixed},
        {"돋움체", fixed},       {"DotumChe", fixed},     {"바탕", proportional},
    };
    // A name whose list came out empty is skipped, so it gets no substitution at all.
    for (const auto& m : map)
        if (!m.subs.isEmpty())
            QFont::insertSubstitutions(QString::fromUtf8(m.name), m.subs);
}

} // namespace platform
