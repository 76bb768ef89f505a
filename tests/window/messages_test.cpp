// The Russian texts for errors and for the end of a run.

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "archive/imgerror.h"
#include "window/messages_ru.h"
#include "split/split.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The window adds a full stop when the last character sorts after "."; a text
// that ends in a closing bracket or quote would then read badly.
void ExpectEndsReadably(const std::string& text) {
  ASSERT_FALSE(text.empty());
  const char last = text.back();
  EXPECT_TRUE(last == '.' || static_cast<unsigned char>(last) >= 0x80 || std::isalnum(static_cast<unsigned char>(last)))
      << text;
}

#ifdef _WIN32
constexpr int AccessDenied = 5, NotFound = 2, WriteProtected = 19, Shared = 32;
#else
constexpr int AccessDenied = EACCES, NotFound = ENOENT, WriteProtected = EROFS, Shared = EBUSY;
#endif

struct TSystemCase {
  int Code;
  const char* Reason;
};

TEST(MessagesRu, SystemErrorsNameTheFileTheOperationAndTheReason) {
  const TSystemCase table[] = {{DiskFullCode, "недостаточно места на диске"},
                               {AccessDenied, "отказано в доступе"},
                               {NotFound, "файл не найден"},
                               {WriteProtected, "диск защищён от записи"},
                               {Shared, "зан"}};
  for (const auto& c : table) {
    const std::string text =
        DescribeErrorRu(TIMGError(TIMGErrorKind::System, TIMGOperation::Write, "/g/models/gta3_2.img", c.Code));
    EXPECT_TRUE(Contains(text, "«/g/models/gta3_2.img»")) << text;
    EXPECT_TRUE(Contains(text, "Ошибка записи")) << text;
    EXPECT_TRUE(Contains(text, c.Reason)) << text;
    ExpectEndsReadably(text);
  }
}

TEST(MessagesRu, AnUncommonSystemErrorFallsBackToTheSystemsText) {
  const std::string text = DescribeErrorRu(TIMGError(TIMGErrorKind::System, TIMGOperation::Open, "f", 99999));
  EXPECT_TRUE(Contains(text, "Не удалось открыть файл «f»")) << text;
  EXPECT_TRUE(Contains(text, "99999")) << text;
  EXPECT_TRUE(Contains(text, SystemReason(99999))) << text;
}

TEST(MessagesRu, EveryArchiveErrorKindHasItsOwnReason) {
  std::set<std::string> texts;
  for (int k = 1; k <= static_cast<int>(TIMGErrorKind::FileTooLarge); ++k) {
    const auto kind = static_cast<TIMGErrorKind>(k);
    const std::string text = DescribeErrorRu(TIMGError(kind, TIMGOperation::Validate, "gta3.img"));
    EXPECT_TRUE(Contains(text, "«gta3.img»")) << text;
    ExpectEndsReadably(text);
    texts.insert(text);
  }
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(TIMGErrorKind::FileTooLarge));
  EXPECT_TRUE(Contains(DescribeErrorRu(TIMGError(TIMGErrorKind::BadMagic, TIMGOperation::Validate, "x")),
                       "не является исправным архивом IMG"));
}

TEST(MessagesRu, EverySplitErrorKindHasItsOwnMessageNamingItsSubject) {
  std::set<std::string> texts;
  for (int k = 0; k <= static_cast<int>(TRunErrorKind::MergeWouldHide); ++k) {
    const auto kind = static_cast<TRunErrorKind>(k);
    const std::string text = DescribeErrorRu(TRunError(kind, "subject-" + std::to_string(k)));
    if (kind != TRunErrorKind::NameBlank) {
      EXPECT_TRUE(Contains(text, "«subject-" + std::to_string(k) + "»")) << text;
    }
    ExpectEndsReadably(text);
    texts.insert(text);
  }
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(TRunErrorKind::MergeWouldHide) + 1);
  EXPECT_EQ(DescribeErrorRu(TRunError(TRunErrorKind::NameIsSource, "GTA3.IMG")).rfind(
                "Недопустимое имя нового архива: «GTA3.IMG»", 0),
            0u);
}

TEST(MessagesRu, OtherExceptions) {
  EXPECT_EQ(DescribeErrorRu(TOperationCancelled()), "Операция прервана. Исходный архив gta3.img не изменён");
  EXPECT_EQ(DescribeErrorRu(std::bad_alloc()), "Недостаточно памяти для выполнения операции");
  EXPECT_EQ(DescribeErrorRu(std::runtime_error("odd failure")), "Ошибка: odd failure");
}

TEST(MessagesRu, TheFinalMessageListsBothArchivesWithLoneCarriageReturns) {
  TSplitResult result;
  result.Outcome = TSplitOutcome::Done;
  result.SourcePath = "C:\\Games\\GTA\\models\\gta3.img";
  result.TargetPath = "C:\\Games\\GTA\\models\\gta3_2.img";
  result.SourceSectors = 3071;
  result.TargetSectors = 1023;
  EXPECT_EQ(SplitDoneMessageRu(result),
            "Архив gta3.img успешно разбит на 2 части:\r\r"
            "C:\\Games\\GTA\\models\\gta3.img - 4 Mb\r"
            "C:\\Games\\GTA\\models\\gta3_2.img - 0 Mb");
}

struct TBoxTextCase {
  const char* Label;
  const char* Message;
  const char* Shown;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<TBoxTextCase> {};

TEST_P(ErrorBoxTextTest, AddsAFullStopAfterACharacterThatSortsAfterIt) {
  EXPECT_EQ(ErrorBoxText(GetParam().Message), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(MessagesRu, ErrorBoxTextTest,
                         ::testing::Values(TBoxTextCase{"CyrillicLetter", "Не удалось открыть файл", "Не удалось открыть файл."},
                                           TBoxTextCase{"LatinLetter", "cannot open gta3.img", "cannot open gta3.img."},
                                           TBoxTextCase{"Digit", "код ошибки 5", "код ошибки 5."},
                                           TBoxTextCase{"Colon", "причина:", "причина:."},
                                           TBoxTextCase{"ClosingQuote", "файл «a»", "файл «a»."},
                                           TBoxTextCase{"FullStop", "Файл занят.", "Файл занят."},
                                           TBoxTextCase{"ExclamationMark", "Диск полон!", "Диск полон!"},
                                           TBoxTextCase{"ClosingBracket", "файл (models)", "файл (models)"},
                                           TBoxTextCase{"Blank", "ошибка ", "ошибка "},
                                           TBoxTextCase{"Comma", "ошибка,", "ошибка,"},
                                           TBoxTextCase{"Ellipsis", "Подождите...", "Подождите..."},
                                           TBoxTextCase{"Empty", "", ""}),
                         TLabelName());

TEST(MessagesRu, TheFinalMessageSaysHowManyEntriesStayedAndWhy) {
  TSplitResult result;
  result.SourcePath = "gta3.img";
  result.TargetPath = "gta3_2.img";
  const std::string plain = SplitDoneMessageRu(result);
  result.Stayed = {{"a.txd", TStayReason::Shadowed, "MODELS\\GTA_INT.IMG"},
                   {"b.txd", TStayReason::Shadowed, "MODELS\\GTA_INT.IMG"},
                   {"c.txd", TStayReason::RemovedSlot, ""}};
  EXPECT_EQ(SplitDoneMessageRu(result),
            plain + "\r\rОстались в gta3.img: 3 (их имена есть в архивах, которые игра загружает раньше нового: 2; "
                    "удалённые записи каталога: 1)");
  result.Stayed.pop_back();
  EXPECT_EQ(StayedLineRu(result.Stayed),
            "Остались в gta3.img: 2 (их имена есть в архивах, которые игра загружает раньше нового: 2)");
}

TEST(MessagesRu, PhasesAreWordedForTheStatusLine) {
  EXPECT_EQ(PhaseStatusRu(TPhase::Moving, "gta3_2.img"), "Создание архива... gta3_2.img");
  EXPECT_EQ(PhaseStatusRu(TPhase::Compacting, "gta3.img"), "Ребилд архива... gta3.img");
}

TEST(SplitSizes, FigureIsWholeMebibytesRoundedDownToEven) {
  const std::pair<std::int32_t, std::int32_t> table[] = {
      {0, 0}, {1023, 0}, {1024, 2}, {2047, 2}, {2048, 4}, {3071, 4}, {1048575, 2046}};
  for (const auto& [sectors, figure] : table) EXPECT_EQ(SizeFigure(sectors), figure) << sectors;
}

}  // namespace
}  // namespace brisvane::test
