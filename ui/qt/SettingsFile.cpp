#include "ui/qt/SettingsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/notice_texts.h"

namespace tirn::ui {

namespace {

// Far more than the few values the window writes; anything longer is no file of ours.
constexpr off_t kMaxBytes = 64 * 1024;

QString qtPath(const std::string& path) { return QFile::decodeName(path.c_str()); }

// Why the file is none that Qt should read, or empty: Qt takes any bytes for
// settings, and would wait for ever on a pipe. Nothing there is no reason.
std::string unfitBecause(const std::string& path, bool& brokenContent) {
    brokenContent = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return texts::kSettingsFileNotRegular;
    brokenContent = true;
    if (st.st_size > kMaxBytes) return texts::kSettingsFileTooLarge;
    QFile file(qtPath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        brokenContent = false;
        return file.errorString().toStdString();
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(bytes));
    if (bytes.contains('\0') || utf8.hasError()) return texts::kSettingsFileNotText;
    brokenContent = false;
    return {};
}

}  // namespace

SettingsStore::Contents SettingsFile::read(const std::vector<std::string>& keys) {
    bool brokenContent = false;
    if (std::string why = unfitBecause(path_, brokenContent); !why.empty()) return {{}, why};
    if (::access(path_.c_str(), F_OK) != 0) return {};  // nothing remembered yet

    QSettings settings(qtPath(path_), QSettings::IniFormat);
    if (settings.status() == QSettings::FormatError) return {{}, texts::kSettingsFileNotSettings};
    if (settings.status() != QSettings::NoError) return {{}, texts::kSettingsFileUnreadable};
    Contents contents;
    for (const std::string& key : keys) {
        const QVariant value = settings.value(QString::fromStdString(key));
        if (!value.isValid()) continue;
        // The format keeps text; a list or Qt's own encodings of other types are no value of ours.
        contents.values[key] = value.typeId() == QMetaType::QString ? StoredValue::of(value.toString().toStdString())
                                                                     : StoredValue{StoredValue::Kind::Other, 0, {}};
    }
    return contents;
}

std::string SettingsFile::write(const StoredValues& values) {
    namespace fs = std::filesystem;
    const fs::path file(path_);
    std::error_code made;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), made);
    if (made) return made.message();
    bool brokenContent = false;
    const std::string unfit = unfitBecause(path_, brokenContent);
    // A file of ours that was spoilt is written anew; anything else there is not ours to replace.
    if (brokenContent && !QFile::remove(qtPath(path_))) return texts::kSettingsFileIrreplaceable;
    if (!unfit.empty() && !brokenContent) return unfit;

    QSettings settings(qtPath(path_), QSettings::IniFormat);
    // Numbers as text, as the file holds them and as they are read back.
    for (const auto& [key, value] : values) {
        const QString k = QString::fromStdString(key);
        if (value.kind == StoredValue::Kind::Number)
            settings.setValue(k, QString::number(value.number));
        else if (value.kind == StoredValue::Kind::Text)
            settings.setValue(k, QString::fromStdString(value.text));
    }
    settings.sync();
    if (settings.status() == QSettings::NoError) return {};
    // Qt does not say why; the folder usually does.
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    if (::access(folder.c_str(), W_OK) != 0) return std::strerror(errno);
    return texts::kSettingsFileUnwritten;
}

}  // namespace tirn::ui
