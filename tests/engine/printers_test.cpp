// A failed comparison of the engine's enumerations prints their names.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "../support/engine_printers.h"

namespace engine {
namespace {

using ::testing::PrintToString;

TEST(EnginePrinters, EnumerationsPrintTheirNames) {
    EXPECT_EQ(PrintToString(LoadError::None), "LoadError::None");
    EXPECT_EQ(PrintToString(LoadError::BadLength), "LoadError::BadLength");
    EXPECT_EQ(PrintToString(LoadError::BadOrCorrupted), "LoadError::BadOrCorrupted");
    EXPECT_EQ(PrintToString(static_cast<LoadError>(42)), "LoadError(42)");
    EXPECT_EQ(PrintToString(ObjectTypeTag::SPRT), "ObjectTypeTag::SPRT");
    EXPECT_EQ(PrintToString(ObjectTypeTag::None), "ObjectTypeTag::None");
    EXPECT_EQ(PrintToString(ActionKindTag::TMPO), "ActionKindTag::TMPO");
    EXPECT_EQ(PrintToString(static_cast<ActionKindTag>(0x01020304)), "ActionKindTag::0x1020304");
    EXPECT_EQ(PrintToString(raster::RowOrder::TopDown), "RowOrder::TopDown");
    EXPECT_EQ(PrintToString(host::MessageType::Confirmation), "MessageType::Confirmation");
}

// What a failing comparison reports.
TEST(EnginePrinters, AFailedComparisonNamesBothValues) {
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(LoadError::Invalid, LoadError::Corrupted),
                            "LoadError::Corrupted");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ObjectTypeTag::BITM, ObjectTypeTag::TEXT),
                            "ObjectTypeTag::BITM");
}

} // namespace
} // namespace engine
