// What messages show of a CONNINFO: the server, never a password, whichever form the CONNINFO
// has and even when libpq cannot read it.
#include <gtest/gtest.h>

#include "line/libpq_library.h"
#include "line/line_server_text.h"
#include "line/line_settings.h"

namespace {

TEST(LineServerTextTest, NamesTheServerOfEitherFormWithoutItsPassword) {
  const LineServerText keys = DescribeConninfo(
      "host=db1,db2 port=5432,5433 dbname=line user=station1 password='Open Sesame' "
      "target_session_attrs=read-write sslmode=verify-full");
  EXPECT_TRUE(keys.HasPassword);
  EXPECT_EQ(keys.Name, "host=db1,db2 port=5432,5433 dbname=line user=station1");
  EXPECT_EQ(keys.Secrets, std::vector<std::string>{"Open Sesame"});

  const LineServerText uri =
      DescribeConninfo("postgresql://station1:Se%73ame@db1:5432,db2/line?sslmode=require");
  EXPECT_TRUE(uri.HasPassword);
  EXPECT_EQ(uri.Name, "host=db1,db2 port=5432, dbname=line user=station1");
  EXPECT_EQ(uri.Secrets, std::vector<std::string>{"Sesame"});

  const LineServerText service = DescribeConninfo("service=line");
  EXPECT_FALSE(service.HasPassword);
  EXPECT_EQ(service.Name, "service=line");
}

TEST(LineServerTextTest, ATextLibpqCannotReadIsNeverQuoted) {
  for (const char* text : {"host=/tmp Sesame-1", "postgresql://u:Sesame%zz@h/d", "Sesame='x"}) {
    const LineServerText described = DescribeConninfo(text);
    EXPECT_FALSE(described.Error.empty()) << text;
    EXPECT_EQ(described.Error.find("Sesame"), std::string::npos) << described.Error;
  }
}

TEST(LineServerTextTest, MaskingHidesEverySecretAndMakesOneLine) {
  EXPECT_EQ(MaskSecrets("FATAL:  pw s3cret\n\tand s3cret again\n", {"s3cret", ""}),
            "FATAL: pw **** and **** again");
  EXPECT_EQ(MaskSecrets("aaaa", {"a"}), "****************");
}

// libpq is opened when a line database is named: a library that is missing, or that is not
// libpq, refuses the line database with its reason instead of ending the program.
TEST(LineServerTextTest, ALibraryThatIsMissingOrIsNotLibpqIsRefusedWithItsReason) {
  LibPq functions{};
  std::string why;
  EXPECT_FALSE(LoadLibPqFrom("libvellora-none.so.1", functions, why));
  EXPECT_NE(why.find("libvellora-none.so.1"), std::string::npos) << why;
  EXPECT_FALSE(LoadLibPqFrom("libc.so.6", functions, why));
  EXPECT_EQ(why, "libc.so.6: it has no PQconninfoParse");
  EXPECT_TRUE(LoadLibPqFrom("libpq.so.5", functions, why)) << why;
  EXPECT_EQ(ConninfoRefusal("dbname=line", "--line"), std::nullopt);
}

}  // namespace
