#pragma once

#include <QString>

#include <vector>

// Names and searches that must find them however their Arabic letters were keyed (hamza forms,
// taa marbuta, alef maqsura, marks, tatweel, both Arabic digit sets, Latin case, the definite article). Each search
// finds its own name alone among all of the names; `nowhere` finds none.
namespace SearchFoldCases {

struct Case {
    const char* what;
    QString name;
    QString search;
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"hamza above alef", QStringLiteral("أحمد"), QStringLiteral("احمد")},
        {"hamza below alef", QStringLiteral("إبراهيم"), QStringLiteral("ابراهيم")},
        {"alef madda", QStringLiteral("آلة تصوير"), QStringLiteral("الة")},
        {"alef wasla", QStringLiteral("ٱلمدينة"), QStringLiteral("المدينه")},
        {"taa marbuta", QStringLiteral("مكتبة"), QStringLiteral("مكتبه")},
        {"alef maqsura", QStringLiteral("مستشفى"), QStringLiteral("مستشفي")},
        {"waw with hamza", QStringLiteral("مؤسسة"), QStringLiteral("موسسه")},
        {"yeh with hamza", QStringLiteral("شاطئ"), QStringLiteral("شاطي")},
        {"marks in the name", QStringLiteral("مُحَمَّد"), QStringLiteral("محمد")},
        {"tatweel in the name", QStringLiteral("كـتـاب"), QStringLiteral("كتاب")},
        {"hamza and marks in the search", QStringLiteral("اسامة"), QStringLiteral("أُسامه")},
        {"Arabic-Indic digits in the name", QStringLiteral("علبة ٣٠ قطعة"), QStringLiteral("30")},
        {"Arabic-Indic digits in the search", QStringLiteral("Pack 45"), QStringLiteral("٤٥")},
        {"Eastern Arabic-Indic digits", QStringLiteral("Box ۱۲"), QStringLiteral("12")},
        {"Latin case", QStringLiteral("Olive OIL"), QStringLiteral("olive oil")},
        {"definite article in the search", QStringLiteral("حليب طازج"), QStringLiteral("الحليب")},
        {"definite article in the name", QStringLiteral("الزيتون الأخضر"), QStringLiteral("زيتون")},
    };
    return all;
}

inline QString nowhere() { return QStringLiteral("محمود"); }

}  // namespace SearchFoldCases
