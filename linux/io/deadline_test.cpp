#include <gtest/gtest.h>

#include "linux/io/deadline.h"

namespace {

TEST(budgetfor, eachwaittakesitscaporwhatisleftoftherun)
{
	typra::stoprun();
	EXPECT_EQ(typra::budgetfor(2000).ms, 2000);
	EXPECT_EQ(typra::runleft(), typra::runms);
	typra::startrun(300);
	EXPECT_EQ(typra::budgetfor(100).ms, 100);
	const typra::budget b = typra::budgetfor(2000);
	EXPECT_LE(b.ms, 300);
	EXPECT_GE(b.ms, 200);  // room for a loaded machine
	EXPECT_LE(b.deadline - typra::nowms(), 300);
	typra::startrun(0);
	EXPECT_EQ(typra::budgetfor(2000).ms, 0);
	EXPECT_EQ(typra::runleft(), 0);
	typra::stoprun();
	EXPECT_EQ(typra::budgetfor(2000).ms, 2000);
}

}  // namespace
