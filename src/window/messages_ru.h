#pragma once
// The Russian texts of the windows: statuses, messages and the wording of
// errors and of the run's phases. UTF-8; "\r" breaks a line in a message.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "archive/feedback.h"
#include "split/merge.h"
#include "split/split.h"

namespace brisvane {

// A clear Russian message for an error (TIMGError, TRunError or any other
// exception): what failed, on which file, and why.
std::string DescribeErrorRu(const std::exception& error);

// The size figure of the final messages: sectors div 1024, times 2.
std::int32_t SizeFigure(std::int32_t sectors) noexcept;

// The final message of a successful run ("Архив gta3.img успешно разбит на 2
// части:" ...), with one more line when entries of ticked kinds stayed.
std::string SplitDoneMessageRu(const TSplitResult& result);
// The final message of the way back: the archive's entries are in gta3.img
// again, and the archive and its line in gta.dat are gone.
std::string MergeDoneMessageRu(const TMergeResult& result);
// That line: how many entries stayed in gta3.img, and why.
std::string StayedLineRu(const std::vector<TStayedEntry>& stayed);

// The status line of a phase: "Создание архива... " + the new archive's name,
// "Ребилд архива... " + the rebuilt archive's file name, "Возврат файлов из
// архива... " + the archive merged back into gta3.img.
std::string PhaseStatusRu(TPhase phase, const std::string& subject);

// The text of the error box: a full stop is added when the message's last
// character sorts after "." (a letter or a digit gets one; ".", "!", ")" or
// a blank do not).
std::string ErrorBoxText(const std::string& message);

inline constexpr const char* MsgSourceMissingRu = "Не найден GTA3.IMG файл";
inline constexpr const char* MsgSourceEmptyRu =
    "Разбиение архива gta3.img невозможно, т.к.\r архиве gta3.img нет ни одного файла...";
inline constexpr const char* MsgUnknownErrorRu = "Непредвиденная ошибка";
inline constexpr const char* StatusSourceEmptyRu = "В архиве gta3.img нет ни одного файла...";
inline constexpr const char* StatusCreatingRu = "Создание архива... ";
inline constexpr const char* StatusRebuildRu = "Ребилд архива... ";
inline constexpr const char* StatusMergingRu = "Возврат файлов из архива... ";
inline constexpr const char* StatusDoneRu = "Завершено...";
inline constexpr const char* StatusFoundRu = "Файлы игры найдены...";
inline constexpr const char* StatusNotFoundRu = "Файлы игры не найдены...";
inline constexpr const char* MenuMergeRu = "Вернуть файлы в gta3.img";
inline constexpr const char* BrowsePromptRu = "Укажите директорию расположения игры GTA SA";

}  // namespace brisvane
