#pragma once
// The Russian texts the window shows for the split's outcomes and for errors.

#include <exception>
#include <string>

#include "split/split.h"

namespace brisvane {

// A clear Russian message for an error (TIMGError, TSplitError or any other
// exception): what failed, on which file, and why. UTF-8.
std::string DescribeErrorRu(const std::exception& error);

// The final message of a successful run ("Архив gta3.img успешно разбит на 2
// части:" ...), with "\r" as the line break.
std::string SplitDoneMessageRu(const TSplitResult& result);

inline constexpr const char* MsgSourceMissingRu = "Не найден GTA3.IMG файл";
inline constexpr const char* MsgSourceEmptyRu =
    "Разбиение архива gta3.img невозможно, т.к.\r архиве gta3.img нет ни одного файла...";
inline constexpr const char* StatusSourceEmptyRu = "В архиве gta3.img нет ни одного файла...";
inline constexpr const char* StatusCreatingRu = "Создание архива... ";
inline constexpr const char* StatusDoneRu = "Завершено...";
inline constexpr const char* StatusFoundRu = "Файлы игры найдены...";
inline constexpr const char* StatusNotFoundRu = "Файлы игры не найдены...";

}  // namespace brisvane
