// The test build links the library core.
#include <gtest/gtest.h>
#include "frame/context.h"

TEST(Build, ProcessContextIsOneInstance) {
  EXPECT_EQ(&talvo::processContext(), &talvo::processContext());
}
