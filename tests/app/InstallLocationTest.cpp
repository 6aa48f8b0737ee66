#include "update/InstallLocation.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace pellam {
namespace {

TEST(InstallLocation, OnlyAProgramInBinBesideItsTranslationsIsInstalled) {
    test::TempDir root;
    root.write("usr/bin/pellam", "");
    root.write("usr/share/pellam/en.lproj/Localizable.strings", "");
    root.write("build/bin/pellam", "");
    root.write("opt/libexec/pellam", "");
    root.write("opt/share/pellam/en.lproj/Localizable.strings", "");
    root.write("half/bin/pellam", "");
    root.write("half/share/pellam/de.lproj/Localizable.strings", "");

    EXPECT_TRUE(InstallLocation::contains(root / "usr/bin/pellam"));
    EXPECT_FALSE(InstallLocation::contains(root / "build/bin/pellam"));   // a build tree
    EXPECT_FALSE(InstallLocation::contains(root / "opt/libexec/pellam")); // not in bin
    EXPECT_FALSE(InstallLocation::contains(root / "half/bin/pellam"));    // no English table
    // The test program itself runs from the build tree.
    EXPECT_FALSE(InstallLocation::runningInstalled());
}

} // namespace
} // namespace pellam
