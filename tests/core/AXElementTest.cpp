#include <gtest/gtest.h>

#include "AXElement.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeMenuBuilder.h"

namespace pellam {
namespace {

using namespace platform;

class AXElementTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeAccessibility ax{clock};
};

TEST_F(AXElementTest, ReadsAreTypedAndEveryMismatchIsAbsent) {
    auto app = ax.addApplication(42);
    app->set("AXTitle", std::string("Editor"))
        .set("count", std::int64_t{7})
        .set("ratio", 2.9)
        .set("flag", true)
        .set("AXEnabled", false)
        .set("AXPosition", AXPoint{10, 20});
    const AXElement element = AXElement::application(ax, 42, 0.3f);

    EXPECT_EQ(element.title(), "Editor");
    EXPECT_EQ(element.string("count"), std::nullopt);
    EXPECT_EQ(element.integer("AXTitle"), std::nullopt);
    EXPECT_EQ(element.integer("count"), 7);
    EXPECT_EQ(element.integer("ratio"), 2);
    EXPECT_EQ(element.integer("flag"), 1);
    EXPECT_EQ(element.boolean("count"), true);
    EXPECT_EQ(element.element("AXTitle"), std::nullopt);
    EXPECT_EQ(element.point("AXPosition"), (AXPoint{10, 20}));
    EXPECT_EQ(element.size("AXPosition"), std::nullopt);
    EXPECT_FALSE(element.isEnabled());
    EXPECT_EQ(element.pid(), 42);
    EXPECT_TRUE(element.children().empty());
    EXPECT_EQ(element.childCount(), 0);
}

TEST_F(AXElementTest, MissingEnabledAttributeMeansEnabled) {
    ax.addApplication(1);
    EXPECT_TRUE(AXElement::application(ax, 1, 0).isEnabled());
}

TEST_F(AXElementTest, DerivedElementsCarryTheParentTimeout) {
    auto slowChild = FakeElement::make("AXMenuItem", "Slow");
    slowChild->delay = 0.5;
    auto app = ax.addApplication(7);
    app->setChildren({slowChild}).set("AXFocusedWindow", slowChild);

    const AXElement quick = AXElement::application(ax, 7, 0.3f);
    ASSERT_EQ(quick.children().size(), 1u);
    EXPECT_EQ(quick.children()[0].title(), std::nullopt) << "0.5 s answer outlasts a 0.3 s timeout";
    EXPECT_EQ(quick.element("AXFocusedWindow")->title(), std::nullopt);

    const AXElement patient = quick.withTimeout(1.0f);
    EXPECT_EQ(patient.children()[0].title(), "Slow");
    EXPECT_EQ(patient.element("AXFocusedWindow")->timeout(), 1.0f);
}

TEST_F(AXElementTest, TimedOutRequestCostsItsTimeoutAndFails) {
    auto app = ax.addApplication(9);
    app->set("AXTitle", std::string("Stalled"));
    app->delay = 10.0;
    const Date start = clock.now();
    EXPECT_EQ(AXElement::application(ax, 9, 0.25f).title(), std::nullopt);
    EXPECT_DOUBLE_EQ(clock.now() - start, 0.25);
}

TEST_F(AXElementTest, ElementsOfAQuitApplicationAreAbsent) {
    auto app = ax.addApplication(5, FakeMenuBuilder::menuBar({FakeMenuBuilder::topMenu("File", {})}));
    const AXElement element = AXElement::application(ax, 5, 0.3f);
    auto bar = element.element("AXMenuBar");
    ASSERT_TRUE(bar);
    ax.terminate(5);
    EXPECT_TRUE(bar->children().empty());
    EXPECT_EQ(element.pid(), std::nullopt);
    EXPECT_EQ(AXElement::application(ax, 5, 0.3f).title(), std::nullopt);
}

TEST_F(AXElementTest, ElementAtPointFindsTheDeepestFrameUnderIt) {
    auto item = FakeElement::make("AXMenuItem", "Copy");
    item->set("AXPosition", AXPoint{100, 100}).set("AXSize", AXSize{80, 20});
    auto menu = FakeElement::make("AXMenu");
    menu->set("AXPosition", AXPoint{90, 90}).set("AXSize", AXSize{200, 200}).setChildren({item});
    ax.addApplication(3)->setChildren({menu});

    auto hit = AXElement::elementAt(ax, 120.5, 110.0, 0.25f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->title(), "Copy");
    EXPECT_EQ(hit->pid(), 3);
    EXPECT_EQ(hit->timeout(), 0.25f);
    EXPECT_EQ(AXElement::elementAt(ax, 95, 95, 0.25f)->role(), "AXMenu");
    EXPECT_EQ(AXElement::elementAt(ax, 5, 5, 0.25f), std::nullopt);
}

TEST_F(AXElementTest, TrustAndPrompt) {
    EXPECT_TRUE(AXElement::isTrusted(ax));
    ax.setTrusted(false);
    EXPECT_FALSE(AXElement::isTrusted(ax));
    AXElement::requestTrust(ax);
    EXPECT_EQ(ax.trustRequests(), 1);
}

} // namespace
} // namespace pellam
