#include "window/messages_ru.h"

#include <cerrno>
#include <new>

#include "archive/imgerror.h"
#include "split/runerror.h"

namespace brisvane {

namespace {

std::string Quoted(const std::string& text) { return "«" + text + "»"; }

// What was being done to the file, worded to be followed by the quoted file name.
const char* OperationRu(TIMGOperation operation) {
  switch (operation) {
    case TIMGOperation::Open: return "Не удалось открыть файл";
    case TIMGOperation::Create: return "Не удалось создать файл";
    case TIMGOperation::Read: return "Ошибка чтения файла";
    case TIMGOperation::Write: return "Ошибка записи в файл";
    case TIMGOperation::Seek: return "Ошибка перехода к позиции в файле";
    case TIMGOperation::Size: return "Не удалось определить размер файла";
    case TIMGOperation::Sync: return "Не удалось сохранить на диск файл";
    case TIMGOperation::Close: return "Ошибка при закрытии файла";
    case TIMGOperation::Delete: return "Не удалось удалить файл";
    case TIMGOperation::Rename: return "Не удалось переименовать файл";
    case TIMGOperation::Validate: return "Файл не является исправным архивом IMG версии 2";
    case TIMGOperation::Add: return "Не удалось добавить запись в архив";
    case TIMGOperation::Rebuild: return "Не удалось перестроить архив";
  }
  return "Ошибка при работе с файлом";
}

// The reason for a system error code, in Russian where it is a common one;
// otherwise the system's own text.
std::string SystemReasonRu(int code) {
#ifdef _WIN32
  // GetLastError codes, by number so that this file needs no <windows.h>.
  switch (code) {
    case 2: return "файл не найден";                                    // ERROR_FILE_NOT_FOUND
    case 3: return "путь не найден";                                    // ERROR_PATH_NOT_FOUND
    case 4: return "открыто слишком много файлов";                      // ERROR_TOO_MANY_OPEN_FILES
    case 5: return "отказано в доступе";                                // ERROR_ACCESS_DENIED
    case 8: case 14: return "недостаточно памяти";                      // ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY
    case 19: return "диск защищён от записи";                           // ERROR_WRITE_PROTECT
    case 21: return "устройство не готово";                             // ERROR_NOT_READY
    case 23: case 29: case 30: case 1117: return "ошибка ввода-вывода";  // CRC, WRITE_FAULT, READ_FAULT, IO_DEVICE
    case 32: return "файл занят другой программой";                     // ERROR_SHARING_VIOLATION
    case 33: return "часть файла заблокирована другой программой";      // ERROR_LOCK_VIOLATION
    case 39: case 112: return "недостаточно места на диске";            // ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL
    case 80: case 183: return "файл уже существует";                    // ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS
    case 123: return "недопустимое имя файла";                          // ERROR_INVALID_NAME
    case 206: return "слишком длинное имя файла или путь";              // ERROR_FILENAME_EXCED_RANGE
    case 1224: return "файл открыт в другой программе";                 // ERROR_USER_MAPPED_FILE
    default: break;
  }
#else
  switch (code) {
    case ENOSPC: return "недостаточно места на диске";
#ifdef EDQUOT
    case EDQUOT: return "превышена дисковая квота";
#endif
    case EACCES: case EPERM: return "отказано в доступе";
    case ENOENT: return "файл не найден";
    case EROFS: return "диск защищён от записи";
    case EIO: return "ошибка ввода-вывода";
    case EBUSY: case ETXTBSY: return "файл занят";
    case EMFILE: case ENFILE: return "открыто слишком много файлов";
    case ENAMETOOLONG: return "слишком длинное имя файла или путь";
    case ENOTDIR: return "часть пути не является папкой";
    case EISDIR: return "это папка, а не файл";
    case EEXIST: return "файл уже существует";
    case EFBIG: return "файл слишком велик";
    case ENOMEM: return "недостаточно памяти";
    case EILSEQ: return "недопустимое имя файла";
    case EWOULDBLOCK: return "файл занят другой программой";
    default: break;
  }
#endif
  return "системная ошибка " + std::to_string(code) + " (" + SystemReason(code) + ")";
}

std::string ReasonRu(const TIMGError& error) {
  switch (error.Kind()) {
    case TIMGErrorKind::System: return SystemReasonRu(error.SystemCode());
    case TIMGErrorKind::InUse: return "файл открыт другой программой или уже используется";
    case TIMGErrorKind::ShortRead: return "файл оказался короче, чем должен быть, он повреждён или обрезан";
    case TIMGErrorKind::TooLarge: return "архив достиг бы предельного размера в 2 ГБ";
    case TIMGErrorKind::BadMagic: return "в начале файла нет подписи VER2";
    case TIMGErrorKind::BadCount: return "в заголовке указано отрицательное число записей";
    case TIMGErrorKind::DirectoryPastEnd: return "каталог записей выходит за конец файла";
    case TIMGErrorKind::DataPastEnd: return "данные записи лежат за концом файла";
    case TIMGErrorKind::DirectoryOverlapsData: return "каталог записей заходит на данные файлов";
    case TIMGErrorKind::FileTooLarge: return "размер файла 2 ГБ или больше";
  }
  return "неизвестная ошибка";
}

std::string DescribeImgErrorRu(const TIMGError& error) {
  if (error.Operation() == TIMGOperation::Validate)
    return "Файл " + Quoted(error.File()) + " не является исправным архивом IMG версии 2: " + ReasonRu(error);
  return OperationRu(error.Operation()) + (" " + Quoted(error.File())) + ": " + ReasonRu(error);
}

std::string DescribeRunErrorRu(const TRunError& error) {
  const std::string bad = "Недопустимое имя нового архива: " + Quoted(error.Subject()) + ". ";
  switch (error.Kind()) {
    case TRunErrorKind::NameBlank: return "Имя нового архива не может состоять из одних пробелов";
    case TRunErrorKind::NameIsSource: return bad + "Так называется исходный архив, укажите другое имя";
    case TRunErrorKind::NameHasSeparator:
      return bad + "Укажите только имя файла: символы / и \\ в имени не допускаются";
    case TRunErrorKind::NameBadCharacter:
      return bad + "Имя не может содержать символы < > : \" | ? * и управляющие символы";
    case TRunErrorKind::NameNotCp1251:
      return bad + "Игра хранит имена в кодировке Windows-1251, а в ней нет некоторых символов этого имени";
    case TRunErrorKind::NameReserved: return bad + "Это имя зарезервировано системой Windows";
    case TRunErrorKind::NameBadEnding: return bad + "Имя не может оканчиваться точкой или пробелом";
    case TRunErrorKind::NameTooLong: return bad + "Имя слишком длинное, допустимо не более 255 байт";
    case TRunErrorKind::ModelsFolderMissing:
      return "Не найдена папка " + Quoted(error.Subject()) + ". Проверьте, что указана папка игры GTA San Andreas";
    case TRunErrorKind::GtaDatMissing:
      return "Не найден файл " + Quoted(error.Subject()) +
             ". Без него игра не увидит новый архив, поэтому разбиение не начато";
    case TRunErrorKind::GtaDatEmpty:
      return "Файл " + Quoted(error.Subject()) +
             " пуст: в нём нет ни одной строки, и новый архив некуда зарегистрировать";
    case TRunErrorKind::GtaDatHasZeroByte:
      return "В файле " + Quoted(error.Subject()) +
             " есть нулевой байт: игра не читает текст после него, и при перезаписи он был бы потерян. "
             "Файл не изменён, разбиение не начато";
    case TRunErrorKind::NameTooLongForGame:
      return bad + "Игра хранит путь архива из gta.dat в 40 байтах, поэтому имя может занимать не более 32 байт";
    case TRunErrorKind::NameIsGameArchive:
      return bad + "Этот архив игра использует для одежды персонажа";
    case TRunErrorKind::NoFreeSlot:
      return "Игра загружает не более 8 архивов, и все они уже заняты строками IMG в " + Quoted(error.Subject()) +
             " и default.dat. Новый архив игра не увидела бы, поэтому разбиение не начато";
    case TRunErrorKind::TargetWouldHide:
      return "Уже существующий новый архив содержит файл " + Quoted(error.Subject()) +
             ", который игра сейчас берёт из другого архива. После регистрации игра взяла бы его из нового архива, "
             "поэтому разбиение не начато. Укажите другое имя нового архива";
    case TRunErrorKind::ArchiveMissing:
      return "Не найден архив " + Quoted(error.Subject()) + ". Укажите его имя в поле «Имя нового архива»";
    case TRunErrorKind::ArchiveNotRegistered:
      return "Архив " + Quoted(error.Subject()) +
             " не указан в gta.dat: игра его не загружает, и возвращать из него нечего. Ничего не изменено";
    case TRunErrorKind::MergeWouldHide:
      return "Архив содержит файл " + Quoted(error.Subject()) +
             ", который игра сейчас берёт из другого архива. В gta3.img он занял бы его место, поэтому файлы "
             "не возвращены. Ничего не изменено";
  }
  return "Ошибка разбиения архива: " + error.Subject();
}

}  // namespace

std::string DescribeErrorRu(const std::exception& error) {
  if (const auto* img = dynamic_cast<const TIMGError*>(&error)) return DescribeImgErrorRu(*img);
  if (const auto* split = dynamic_cast<const TRunError*>(&error)) return DescribeRunErrorRu(*split);
  if (dynamic_cast<const TOperationCancelled*>(&error) != nullptr)
    return "Операция прервана. Исходный архив gta3.img не изменён";
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "Недостаточно памяти для выполнения операции";
  return std::string("Ошибка: ") + error.what();
}

std::string PhaseStatusRu(TPhase phase, const std::string& subject) {
  switch (phase) {
    case TPhase::Moving: return StatusCreatingRu + subject;
    case TPhase::Compacting: return StatusRebuildRu + subject;
    case TPhase::Merging: return StatusMergingRu + subject;
  }
  return subject;
}

std::string ErrorBoxText(const std::string& message) {
  // Every byte of a character outside ASCII is above "." in UTF-8, as every
  // such character is in the single-byte code page the rule was made for.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
    return message + ".";
  return message;
}

std::int32_t SizeFigure(std::int32_t sectors) noexcept { return sectors / 1024 * 2; }

std::string SplitDoneMessageRu(const TSplitResult& result) {
  std::string text = std::string("Архив gta3.img успешно разбит на 2 части:") + "\r\r" + result.SourcePath + " - " +
                     std::to_string(SizeFigure(result.SourceSectors)) + " Mb" + "\r" + result.TargetPath + " - " +
                     std::to_string(SizeFigure(result.TargetSectors)) + " Mb";
  if (!result.Stayed.empty()) text += "\r\r" + StayedLineRu(result.Stayed);
  return text;
}

std::string MergeDoneMessageRu(const TMergeResult& result) {
  return "Файлы из архива " + result.ArchiveName + " возвращены в gta3.img:\r\r" + result.SourcePath + " - " +
         std::to_string(SizeFigure(result.SourceSectors)) + " Mb\r\rВозвращено файлов: " +
         std::to_string(result.Moved) + ". Архив " + result.ArchiveName + " удалён, строка IMG убрана из gta.dat.";
}

std::string StayedLineRu(const std::vector<TStayedEntry>& stayed) {
  std::size_t removed = 0;
  for (const TStayedEntry& entry : stayed) removed += entry.Reason == TStayReason::RemovedSlot ? 1 : 0;
  const std::size_t shadowed = stayed.size() - removed;
  std::string text = "Остались в gta3.img: " + std::to_string(stayed.size()) + " (";
  if (shadowed > 0) text += "их имена есть в архивах, которые игра загружает раньше нового: " + std::to_string(shadowed);
  if (shadowed > 0 && removed > 0) text += "; ";
  if (removed > 0) text += "удалённые записи каталога: " + std::to_string(removed);
  return text + ")";
}

}  // namespace brisvane
