#include "view/SheetView.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ShippedTables.h"

namespace pellam {
namespace {

// The footer's counts choose their words by the plural rules of the language shown, from the shipped
// tables: one dropped row or one further menu reads differently from many in German and French.
TEST(SheetCountedTextsTest, FooterWordsFollowTheirNumber) {
    struct Case {
        const char* language;
        std::int64_t droppedRows;
        std::string dropped;
        std::vector<std::string> unreadable;
        std::string unreadableLine;
    };
    const std::vector<std::string> four{"A", "B", "C", "D"};
    const std::vector<std::string> five{"A", "B", "C", "D", "E"};
    const std::vector<Case> cases{
        {"de", 1, "1 weiterer in Format passt nicht mehr auf diesen Bildschirm", four,
         "A, B, C und 1 weiteres erstellen ihre Einträge erst bei Bedarf und werden daher nicht angezeigt"},
        {"de", 2, "2 weitere in Format, zu viele für diesen Bildschirm", five,
         "A, B, C und 2 weitere erstellen ihre Einträge erst bei Bedarf und werden daher nicht angezeigt"},
        {"fr", 1, "1 autre dans Format ne tient pas sur cet écran", four,
         "A, B, C et 1 autre créent leurs éléments à la demande, ils ne sont donc pas affichés"},
        {"fr", 2, "2 autres dans Format ne tiennent pas sur cet écran", five,
         "A, B, C et 2 autres créent leurs éléments à la demande, ils ne sont donc pas affichés"},
        {"es", 1, "1 más en Format: no cabe en esta pantalla", four,
         "A, B, C y 1 más crean sus elementos al abrirse, así que no aparecen en la lista"},
    };
    test::ShippedTables tables;
    for (const auto& c : cases) {
        tables.use(c.language);
        SheetData data;
        data.appName = "Editor";
        SheetLayout::Result plan;
        plan.droppedMenus = {"Format"};
        plan.droppedRows = c.droppedRows;
        EXPECT_EQ(SheetView::footerLine(data, plan), c.dropped) << c.language << " " << c.droppedRows;
        EXPECT_EQ(SheetView::unreadableLine(c.unreadable), c.unreadableLine) << c.language;
    }
}

} // namespace
} // namespace pellam
