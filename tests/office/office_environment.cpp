#include "office/office_process.h"

#include <gtest/gtest.h>

namespace {

// The tests of one program share a LibreOffice process; it ends with the program.
class OfficeEnvironment : public ::testing::Environment {
public:
    void TearDown() override { qvr::office::OfficeProcess::shared().shutdown(); }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

} // namespace
