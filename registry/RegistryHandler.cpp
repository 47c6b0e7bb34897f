/*
 * Keeps one open registry root and at most one open key, reads and writes typed values in that
 * key, and turns branches into text lines and such lines back into keys and values. OpenReg comes
 * first and may wait for the "REGSYNC" lock. OpenKey then picks the key that reads and writes act
 * on. CloseReg drops the key, flushes unless fLazyWrite is set and releases the lock. With
 * fWriteExport on, each successful write also appends its key's header once and a name=form line
 * to RegExportList.
 */
#include "registry/RegistryHandler.h"

#include "registry/RegistryLock.h"

#include "utilities/ConfigConstants.h"
#include "utilities/StringCipher.h"

#include <QLocale>
#include <QtEndian>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Stands for cfgKeyGlobal in exported headers, so the text does not depend on where the global key
// lies; importSection puts cfgKeyGlobal back.
constexpr auto GlobalToken = "GLOBAL_REG_KEY\\";
// Deeper branches, which the store makes no more, are refused rather than
// walked: a tree built otherwise must not take the stack with it.
constexpr int MaxExportDepth = registry::MaxKeyDepth;
// The registry's limit for a key name.
constexpr int MaxKeyNameLength = 255;

// The index is the root's offset from 0x80000000: an offset of 1 gives names[1],
// "HKEY_CURRENT_USER"; any root outside the seven names gives an empty string.
QString rootName(HKEY root)
{
    static const std::array<const char*, 7> names = {
        "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
    };
    const auto index = std::uint32_t(root) - 0x80000000u;
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
}

// Replaces the first occurrence of `what` (letter case ignored) by `with`.
QString replaceFirst(QString text, const QString& what, const QString& with)
{
    if (what.isEmpty())
        return text;
    // Only the first match changes: replacing "a" in "\A\b\a" with "X" gives "\X\b\a".
    const auto at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, what.size(), with);
    return text;
}

QLocale numberLocale()
{
    // The default locale without group separators: numberText writes with it and ImportLines reads
    // "float:" values back with it, so both sides use the same decimal separator.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString numberText(double d)
{
    // Up to 15 significant digits, in fixed or exponent form as 'g' chooses; 0.1 gives "0.1".
    return numberLocale().toString(d, 'g', 15);
}

QString hexText(const QByteArray& bytes)
{
    // Two upper-case digits per byte, without separators: bytes 0x0A and 0xFF give "0AFF".
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Eight upper-case hex digits for 0 and up, sixteen for negatives: 255 gives "dword:000000FF", -1
// gives "dword:FFFFFFFFFFFFFFFF".
QString intForm(std::int64_t v)
{
    // A negative number shows all 64 bits, as it always did.
    const int width = v < 0 ? 16 : 8;
    return QStringLiteral("dword:") + QStringLiteral("%1").arg(std::uint64_t(v), width, 16, QLatin1Char('0')).toUpper();
}

// Eight little-endian bytes, the form ReadFloat accepts back.
QByteArray doubleBytes(double d)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(d, bytes.data());
    return bytes;
}

// -1 marks any character other than 0-9, A-F and a-f.
int hexDigit(QChar c)
{
    const auto u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// C0 controls, DEL and the C1 range up to 0x9F.
bool isControl(QChar c)
{
    const auto u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u < 0xa0);
}

// Why a header's own key path may not be used, or empty when it may. One
// empty part at the end is the format's own (a header that ends in the
// global token).
QString refusedHeaderPath(const QString& body)
{
    if (body.isEmpty())
        return {}; // the root itself
    // Each part is tested on its own, including the 255-character limit. "A\B\" splits into A, B
    // and an empty last part, which passes; "\A" and "A\\B" have an empty part elsewhere and are
    // refused.
    const QStringList parts = body.split(QLatin1Char('\\'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.isEmpty() && !(i == parts.size() - 1 && i > 0))
            return QStringLiteral("empty key name");
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QStringLiteral("key name \"%1\"").arg(part);
        if (part.size() > MaxKeyNameLength)
            return QStringLiteral("key name of %1 characters").arg(part.size());
        for (const QChar c : part)
            if (isControl(c))
                return QStringLiteral("control character in a key name");
    }
    return {};
}

// A header's key path without the "\" that ends the header of the global
// key (its token ends in one) or of a root exported whole: the key it names
// is the same, and its subkeys' headers go on after a single separator.
QString withoutTrailingSeparator(QString body)
{
    // Only one trailing "\" is removed.
    if (body.endsWith(QLatin1Char('\\')))
        body.chop(1);
    return body;
}

} // namespace

// The lock object always exists; OpenReg takes it only when fEnableSync is set.
TRegistryHandler::TRegistryHandler(QObject* AOwner)
    : QObject(AOwner)
    , fRWSync(std::make_unique<TRegistryLock>(QStringLiteral("REGSYNC")))
{
}

TRegistryHandler::~TRegistryHandler()
{
    // Closing here releases a held "REGSYNC" lock and flushes unless writes are lazy.
    CloseReg();
}

void TRegistryHandler::error(const QString& text)
{
    // Without an fOnError handler, every error is dropped.
    if (fOnError)
        fOnError(this, text);
}

bool TRegistryHandler::OpenReg(HKEY RootKey)
{
    // A root that is already open is kept as it is and reported as false; callers that must know
    // whether a root is open test fRegistry, as ImportLines does.
    if (RootKey == fCurrentRoot)
        return false;
    // Closed first, so that the root given here is the one the headers name.
    CloseReg();
    fCurrentRoot = RootKey;
    if (fEnableSync) {
        // A negative fSyncTimeout counts as 0; CloseReg above has already cleared fRegistry, so a
        // failed wait leaves no root open.
        if (!fRWSync || !fRWSync->Get(std::uint32_t(std::max(fSyncTimeout, 0)))) {
            fHasAcces = false;
            // Not opened: the same root may be asked for again.
            fCurrentRoot = HKEY{0};
            return false;
        }
        m_holdsSync = true;
    }
    fHasAcces = true;
    fRegistry = true;
    // A new root starts a new recorded header at its next write.
    fExportHeader = false;
    return fHasAcces;
}

void TRegistryHandler::CloseReg()
{
    if (fRegistry) {
        m_key.reset();
        fKeyOpen = false;
        // Flushed while fCurrentRoot still names the root; the lock below is released even when no
        // root was open.
        if (!fLazyWrite)
            registry::Flush(fCurrentRoot);
        fCurrentRoot = HKEY{0};
        fRegistry = false;
    }
    if (m_holdsSync) {
        m_holdsSync = false;
        fRWSync->Release();
    }
}

bool TRegistryHandler::OpenKey(const QString& KeyName, bool Create)
{
    // fCurrentKey is set even when opening fails, because later error texts and recorded headers
    // use it.
    fCurrentKey = KeyName;
    fKeyOpen = false;
    fExportHeader = false;
    if (!fRegistry)
        return false;
    m_key.reset();
    if (Create) {
        QString why;
        // Creating opens with write access; a key found without Create may be read-only, and
        // writableKey reopens it for writing on the first write.
        m_key = registry::Key::Open(fCurrentRoot, KeyName, true, registry::Key::Access::Write, &why);
        if (!m_key)
            error(QStringLiteral("Cannot create key \"%1\": %2").arg(KeyName, why));
    } else {
        auto found = registry::Key::Find(fCurrentRoot, KeyName);
        // A missing key is not reported; only a failed lookup is.
        if (found.status == registry::ReadStatus::Failed)
            error(QStringLiteral("Cannot open key \"%1\": %2").arg(KeyName, found.error));
        m_key = std::move(found.key);
    }
    fKeyOpen = m_key != nullptr;
    return fKeyOpen;
}

void TRegistryHandler::SetLumKernelCli(QObject* Value)
{
    FKernelClient = Value;
}

// --- reads ------------------------------------------------------------------

registry::ReadResult<registry::Value> TRegistryHandler::readValue(const QString& Value, bool report)
{
    // Every read clears m_readFailed first, so the flag tells about the latest read only; without
    // an open key, the result is neither found nor failed.
    m_readFailed = false;
    if (!fKeyOpen || !m_key)
        return {};
    auto r = m_key->Read(Value);
    if (r.failed()) {
        m_readFailed = true;
        if (report)
            error(QStringLiteral("Cannot read value \"%1\": %2").arg(Value, r.error));
    }
    return r;
}

QString TRegistryHandler::ReadStr(const QString& Value, const QString& Alternative)
{
    const auto r = readValue(Value);
    // A missing value gives Alternative silently; a value of another kind also gives Alternative,
    // but it is reported and sets m_readFailed.
    if (!r.found())
        return Alternative;
    if (r.value.kind == registry::rkString || r.value.kind == registry::rkExpandString)
        return r.value.text;
    m_readFailed = true;
    error(QStringLiteral("Value \"%1\" is not a string").arg(Value));
    return Alternative;
}

QString TRegistryHandler::ReadStrCrypted(const QString& Value, const QString& Alternative)
{
    const auto r = readValue(Value);
    if (!r.found())
        return Alternative;
    if (r.value.kind == registry::rkString || r.value.kind == registry::rkExpandString)
        return DecryptStr(r.value.text, CipherKey());
    m_readFailed = true;
    error(QStringLiteral("Value \"%1\" is not a string").arg(Value));
    return Alternative;
}

std::int32_t TRegistryHandler::ReadInt(const QString& Value, std::int64_t Alternative)
{
    const auto r = readValue(Value);
    // Only the low 32 bits of Alternative count: 0xFFFFFFFF comes back as -1.
    if (!r.found())
        return std::int32_t(std::uint32_t(Alternative));
    if (r.value.kind == registry::rkInteger)
        return r.value.integer;
    m_readFailed = true;
    error(QStringLiteral("Value \"%1\" is not an integer").arg(Value));
    return std::int32_t(std::uint32_t(Alternative));
}

std::int32_t TRegistryHandler::ReadInt(const QString& Value, std::int64_t Alternative, const TRange& range)
{
    // The value, or the Alternative, is clamped after reading: with range 0..10, 15 gives 10 and
    // -3 gives 0.
    const std::int32_t v = ReadInt(Value, Alternative);
    if (v < range.min)
        return range.min;
    if (v > range.max)
        return range.max;
    return v;
}

bool TRegistryHandler::ReadBool(const QString& Value, bool Alternative)
{
    const auto r = readValue(Value);
    if (!r.found())
        return Alternative;
    if (r.value.kind == registry::rkInteger)
        return r.value.integer != 0;
    m_readFailed = true;
    error(QStringLiteral("Value \"%1\" is not an integer").arg(Value));
    return Alternative;
}

double TRegistryHandler::ReadFloat(const QString& Value, double Alternative)
{
    const auto r = readValue(Value);
    if (!r.found())
        return Alternative;
    // Only a binary value of exactly 8 bytes counts as a number, read as little-endian; ReadDouble
    // shares this storage.
    if (r.value.kind == registry::rkBinary && r.value.bytes.size() == 8)
        return qFromLittleEndian<double>(r.value.bytes.constData());
    m_readFailed = true;
    error(QStringLiteral("Value \"%1\" is not a floating-point number").arg(Value));
    return Alternative;
}

double TRegistryHandler::ReadDouble(const QString& Value, double Alternative)
{
    return ReadFloat(Value, Alternative);
}

bool TRegistryHandler::ReadBin(const QString& Value, void* Buffer, int BufSize)
{
    m_readFailed = false;
    // A null buffer or a negative size leaves the buffer untouched; without an open key, the
    // buffer is zeroed.
    if (!Buffer || BufSize < 0)
        return false;
    if (!fKeyOpen || !m_key) {
        std::memset(Buffer, 0, std::size_t(BufSize));
        return false;
    }
    const auto r = readValue(Value);
    if (!r.found())
        return false;
    // Any kind other than string and integer is taken as bytes.
    if (r.value.kind == registry::rkString || r.value.kind == registry::rkExpandString
        || r.value.kind == registry::rkInteger) {
        m_readFailed = true;
        error(QStringLiteral("Value \"%1\" is not binary").arg(Value));
        return false;
    }
    const auto size = r.value.bytes.size();
    if (size > BufSize) {
        m_readFailed = true;
        error(QStringLiteral("Value \"%1\" holds %2 bytes, more than %3").arg(Value).arg(size).arg(BufSize));
        return false;
    }
    // A shorter value returns false without an error and leaves the buffer unchanged; only a value
    // of exactly BufSize bytes is copied.
    if (size != BufSize)
        return false;
    std::memcpy(Buffer, r.value.bytes.constData(), std::size_t(size));
    return true;
}

// --- writes -----------------------------------------------------------------

registry::Key* TRegistryHandler::writableKey(const QString& valueName)
{
    // The reason names the lock when syncing was asked for and the root could not be opened.
    if (!fKeyOpen || !m_key) {
        QString why = QStringLiteral("no key is open");
        if (fEnableSync && !fHasAcces)
            why = QStringLiteral("the registry lock \"REGSYNC\" was not obtained");
        error(QStringLiteral("Cannot write value \"%1\": %2").arg(valueName, why));
        return nullptr;
    }
    // A key found read-only is reopened by its path with write access and replaces m_key, so later
    // writes reuse it.
    if (!m_key->Writable()) {
        QString why;
        auto key = registry::Key::Open(fCurrentRoot, m_key->Path(), false, registry::Key::Access::Write, &why);
        if (!key) {
            error(QStringLiteral("Cannot write value \"%1\" in \"%2\": %3").arg(valueName, fCurrentKey, why));
            return nullptr;
        }
        m_key = std::move(key);
    }
    return m_key.get();
}

bool TRegistryHandler::writeValue(const QString& Value, const registry::Value& v, const QString& form)
{
    auto* key = writableKey(Value);
    if (!key)
        return false;
    if (!key->WriteValue(Value, v)) {
        error(QStringLiteral("Cannot write value \"%1\" in \"%2\": %3").arg(Value, fCurrentKey, key->LastError()));
        return false;
    }
    // Only a successful write is recorded; an empty value name is written as "@".
    if (fWriteExport) {
        recordHeader();
        RegExportList.append((Value.isEmpty() ? QStringLiteral("@") : Value) + QLatin1Char('=') + form);
    }
    return true;
}

bool TRegistryHandler::WriteStr(const QString& Value, const QString& WhichStr)
{
    return writeValue(Value, registry::Value::String(WhichStr), QLatin1Char('"') + WhichStr + QLatin1Char('"'));
}

bool TRegistryHandler::WriteInt(const QString& Value, std::int64_t WhichInt)
{
    // The store keeps the low 32 bits and the recorded form keeps the full number: -1 is stored as
    // 0xFFFFFFFF and recorded with sixteen digits.
    return writeValue(Value, registry::Value::Integer(std::int32_t(std::uint32_t(WhichInt))), intForm(WhichInt));
}

bool TRegistryHandler::WriteBool(const QString& Value, bool WhichBool)
{
    return writeValue(Value, registry::Value::Integer(WhichBool ? 1 : 0), intForm(WhichBool ? 1 : 0));
}

bool TRegistryHandler::WriteFloat(const QString& Value, double WhichDouble)
{
    // Both float writes store the same 8 bytes; only the recorded form differs, "float:" here and
    // a quoted number in WriteDouble.
    return writeValue(Value, registry::Value::Binary(doubleBytes(WhichDouble)),
                      QStringLiteral("float:") + numberText(WhichDouble));
}

bool TRegistryHandler::WriteDouble(const QString& Value, double Which)
{
    return writeValue(Value, registry::Value::Binary(doubleBytes(Which)),
                      QLatin1Char('"') + numberText(Which) + QLatin1Char('"'));
}

bool TRegistryHandler::WriteBin(const QString& Value, const void* Buffer, int BufSize)
{
    // A null buffer is accepted with size 0 and writes an empty binary value.
    if ((!Buffer && BufSize > 0) || BufSize < 0) {
        error(QStringLiteral("Cannot write value \"%1\": no buffer of %2 bytes").arg(Value).arg(BufSize));
        return false;
    }
    const QByteArray bytes(static_cast<const char*>(Buffer), BufSize);
    return writeValue(Value, registry::Value::Binary(bytes), QStringLiteral("hex:") + hexText(bytes));
}

QString TRegistryHandler::HandleStr(const QString& Value, const QString& WhichStr, const QString& Alternative,
                                    bool DoWrite)
{
    // Each Handle method reads when DoWrite is false; otherwise it writes and returns the given
    // value, whether or not the write succeeded.
    if (!DoWrite)
        return ReadStr(Value, Alternative);
    WriteStr(Value, WhichStr);
    return WhichStr;
}

std::int32_t TRegistryHandler::HandleInt(const QString& Value, std::int64_t WhichInt, std::int64_t Alternative,
                                         bool DoWrite)
{
    if (!DoWrite)
        return ReadInt(Value, Alternative);
    WriteInt(Value, WhichInt);
    // Returns the low 32 bits, as a later read of the same value would.
    return std::int32_t(std::uint32_t(WhichInt));
}

bool TRegistryHandler::HandleBool(const QString& Value, bool WhichBool, bool Alternative, bool DoWrite)
{
    if (!DoWrite)
        return ReadBool(Value, Alternative);
    WriteBool(Value, WhichBool);
    return WhichBool;
}

double TRegistryHandler::HandleFloat(const QString& Value, double WhichInt, double Alternative, bool DoWrite)
{
    if (!DoWrite)
        return ReadFloat(Value, Alternative);
    WriteFloat(Value, WhichInt);
    return WhichInt;
}

bool TRegistryHandler::HandleBin(const QString& Value, void* Buffer, int BufSize, bool DoWrite)
{
    if (!DoWrite)
        return ReadBin(Value, Buffer, BufSize);
    WriteBin(Value, Buffer, BufSize);
    return true;
}

// --- keys and values --------------------------------------------------------

bool TRegistryHandler::KeyExists(const QString& KeyName)
{
    // Closes the current key as a side effect, so reads and writes after this need OpenKey again.
    m_key.reset();
    fKeyOpen = false;
    if (!fRegistry)
        return false;
    const auto found = registry::Key::Find(fCurrentRoot, KeyName);
    if (found.status == registry::ReadStatus::Failed)
        error(QStringLiteral("Cannot look up key \"%1\": %2").arg(KeyName, found.error));
    return found.status == registry::ReadStatus::Found;
}

bool TRegistryHandler::ValueExists(const QString& ValueName)
{
    // A value that cannot be read counts as absent.
    return readValue(ValueName).found();
}

int TRegistryHandler::getValueBinarySize(const QString& ValueName)
{
    const auto r = readValue(ValueName);
    // -1 when the value is missing; otherwise the data size the store reports.
    return r.found() ? int(r.value.DataSize()) : -1;
}

bool TRegistryHandler::DeleteValue(const QString& ValueName)
{
    auto* key = fKeyOpen && m_key ? writableKey(ValueName) : nullptr;
    if (!key)
        return false;
    if (key->DeleteValue(ValueName))
        return true;
    // A value that was never there is not an error; only one still present after the delete is
    // reported.
    if (key->ValueExists(ValueName))
        error(QStringLiteral("Cannot delete value \"%1\": %2").arg(ValueName, key->LastError()));
    return false;
}

bool TRegistryHandler::DeleteKey(const QString& KeyName)
{
    if (!fRegistry)
        return false;
    QString why;
    if (registry::Key::DeleteKey(fCurrentRoot, KeyName, &why))
        return true;
    // Reported only when the key can still be found or its lookup fails.
    if (registry::Key::Find(fCurrentRoot, KeyName).status != registry::ReadStatus::NotFound)
        error(QStringLiteral("Cannot delete key \"%1\": %2").arg(KeyName, why));
    return false;
}

bool TRegistryHandler::GetKeysIn(const QString& KeyName, QStringList* List)
{
    return listNames(KeyName, List, true);
}

bool TRegistryHandler::GetValuesInKey(const QString& KeyName, QStringList* List)
{
    return listNames(KeyName, List, false);
}

bool TRegistryHandler::listNames(const QString& KeyName, QStringList* List, bool subKeys)
{
    if (!fRegistry || !List)
        return false;
    const auto found = registry::Key::Find(fCurrentRoot, KeyName);
    if (!found.key)
        return false;
    *List = subKeys ? found.key->SubKeyNames() : found.key->ValueNames();
    // The list is replaced, not appended to. An empty list counts as failure only when the key
    // also reports an error, so a key without entries gives an empty list and true.
    if (List->isEmpty() && !found.key->LastError().isEmpty()) {
        error(
            QStringLiteral("Cannot list the %1 of \"%2\": %3")
                .arg(subKeys ? QStringLiteral("subkeys") : QStringLiteral("values"), KeyName, found.key->LastError()));
        return false;
    }
    return true;
}

bool TRegistryHandler::MoveKey(const QString& OldKey, const QString& NewKey)
{
    // Refuses without an error when the old key is missing or the new one already exists.
    if (!fRegistry || !registry::Key::Exists(fCurrentRoot, OldKey) || registry::Key::Exists(fCurrentRoot, NewKey))
        return false;
    QString why;
    if (registry::Key::MoveKey(fCurrentRoot, OldKey, NewKey, &why))
        return true;
    error(QStringLiteral("Cannot move key \"%1\" to \"%2\": %3").arg(OldKey, NewKey, why));
    return false;
}

// --- export text --------------------------------------------------------------

QString TRegistryHandler::headerText(HKEY root, const QString& key) const
{
    // Builds "[root\key]", mapping fReplaceWith back to fReplaceSearch (the reverse of
    // exportPath), then cfgKeyGlobal to the token.
    QString h = rootName(root);
    if (!key.startsWith(QLatin1Char('\\')))
        h += QLatin1Char('\\');
    h += key;
    if (!fReplaceWith.trimmed().isEmpty())
        h = replaceFirst(h, fReplaceWith, fReplaceSearch);
    // The global key itself ends in "\"; a header naming it without one must
    // get the token too, so the separator is lent for the comparison.
    const bool lent = !h.endsWith(QLatin1Char('\\'));
    if (lent)
        h += QLatin1Char('\\');
    if (!cfgKeyGlobal.isEmpty())
        h.replace(cfgKeyGlobal, QLatin1String(GlobalToken), Qt::CaseInsensitive);
    // Example, with cfgKeyGlobal "Soft\App\": key "Soft\App" gets the lent "\", becomes
    // "GLOBAL_REG_KEY\" and keeps the separator; key "Soft\App\Cam" becomes "GLOBAL_REG_KEY\Cam\"
    // and loses the lent "\" again.
    if (lent && !h.endsWith(QLatin1String(GlobalToken), Qt::CaseInsensitive))
        h.chop(1);
    return QLatin1Char('[') + h + QLatin1Char(']');
}

void TRegistryHandler::recordHeader()
{
    // One blank line and one header per key: OpenKey and OpenReg clear fExportHeader, so the next
    // recorded write starts a new header.
    if (fExportHeader)
        return;
    RegExportList.append(QString());
    RegExportList.append(headerText(fCurrentRoot, fCurrentKey));
    fExportHeader = true;
}

QString TRegistryHandler::exportPath(QString key) const
{
    // Export paths get a leading "\" and the forward replacement, from fReplaceSearch to
    // fReplaceWith.
    if (!key.startsWith(QLatin1Char('\\')))
        key.prepend(QLatin1Char('\\'));
    if (!fReplaceWith.trimmed().isEmpty())
        key = replaceFirst(key, fReplaceSearch, fReplaceWith);
    return key;
}

void TRegistryHandler::exportKey(const registry::Key* parent, HKEY root, const QString& path, QStringList* list,
                                 bool headers, bool subFolder, int depth)
{
    // The header is written before the depth test and before the key is opened, so a missing or
    // too deep key still leaves its header.
    if (headers) {
        list->append(QString());
        list->append(headerText(root, path));
    }
    if (depth > MaxExportDepth) {
        error(QStringLiteral("Key \"%1\" lies too deep to export").arg(path));
        return;
    }
    std::unique_ptr<registry::Key> key;
    if (parent) {
        QString why;
        // Below the first level, a subkey is opened from its parent by the last part of its path;
        // a missing one is silent.
        key = parent->OpenSubKey(path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1), false, registry::Key::Access::Read,
                                 &why);
        if (!key && registry::Key::Find(root, path).status != registry::ReadStatus::NotFound)
            error(QStringLiteral("Cannot open key \"%1\": %2").arg(path, why));
    } else {
        auto found = registry::Key::Find(root, path);
        if (found.status == registry::ReadStatus::Failed)
            error(QStringLiteral("Cannot open key \"%1\": %2").arg(path, found.error));
        key = std::move(found.key);
    }
    if (!key)
        return;
    const QStringList values = key->ValueNames();
    if (values.isEmpty() && !key->LastError().isEmpty())
        error(QStringLiteral("Cannot list the values of \"%1\": %2").arg(path, key->LastError()));
    QStringList subKeys;
    if (subFolder) {
        subKeys = key->SubKeyNames();
        if (subKeys.isEmpty() && !key->LastError().isEmpty())
            error(QStringLiteral("Cannot list the subkeys of \"%1\": %2").arg(path, key->LastError()));
    }
    // Values come before subkeys, so each key's lines follow its own header and its subkeys'
    // sections come after, depth first.
    for (const QString& name : values) {
        const auto r = key->Read(name);
        if (r.failed()) {
            error(QStringLiteral("Cannot read value \"%1\" in \"%2\": %3").arg(name, path, r.error));
            continue;
        }
        if (!r.found())
            continue; // deleted meanwhile
        const QString shown = name.isEmpty() ? QStringLiteral("@") : name;
        switch (r.value.kind) {
        case registry::rkString:
        case registry::rkExpandString:
            list->append(shown + QStringLiteral("=\"") + r.value.text + QLatin1Char('"'));
            break;
        // Here every integer shows eight digits, negative ones too, unlike intForm.
        case registry::rkInteger:
            list->append(shown + QStringLiteral("=dword:")
                         + QStringLiteral("%1").arg(std::uint32_t(r.value.integer), 8, 16, QLatin1Char('0')).toUpper());
            break;
        case registry::rkBinary:
            list->append(shown + QStringLiteral("=hex:") + hexText(r.value.bytes));
            break;
        default:
            // Other kinds leave a line of two quotes, without the value name.
            list->append(QStringLiteral("\"\""));
            break;
        }
    }
    for (const QString& name : subKeys)
        exportKey(key.get(), root, path + QLatin1Char('\\') + name, list, headers, subFolder, depth + 1);
}

void TRegistryHandler::ExportRegistryBranch(HKEY rootsection, QString RegKey, QStringList* ExportList,
                                            bool WriteHeaders, bool SubFolder)
{
    if (!ExportList)
        return;
    // One trailing "\" is removed, so subkey paths are built with single separators.
    if (RegKey.endsWith(QLatin1Char('\\')))
        RegKey.chop(1);
    exportKey(nullptr, rootsection, RegKey, ExportList, WriteHeaders, SubFolder, 0);
}

bool TRegistryHandler::ExportConfiguration(TWorkConfigKey ConfigKey, QStringList* ExportList, HKEY Root)
{
    if (!ExportList)
        return false;
    const QString workConfig = cfgKeyGlobal + QStringLiteral("WorkConfig\\");
    // Camera keys carry two-digit numbers: n 3 gives "Camera03\".
    const auto camera = [&](int n) {
        return workConfig + QStringLiteral("Camera%1\\").arg(n, 2, 10, QLatin1Char('0'));
    };
    const auto branch = [&](HKEY root, const QString& key, bool subKeys) {
        ExportRegistryBranch(root, exportPath(key), ExportList, true, subKeys);
    };
    // wcCam01..wcCam32 map in order to Camera01..Camera32.
    if (ConfigKey >= wcCam01 && ConfigKey <= wcCam32) {
        branch(Root, camera(ConfigKey - wcCam01 + 1), true);
        // Returns true when the list holds anything, lines it held before the call included.
        return !ExportList->isEmpty();
    }
    switch (ConfigKey) {
    case wcAllWorkConfig:
        branch(Root, workConfig, true);
        break;
    case wcAlarm:
        branch(Root, workConfig + QStringLiteral("Alarm\\"), true);
        break;
    case wcIOBoards:
        branch(Root, workConfig + QStringLiteral("IOBoards\\"), true);
        break;
    case wcVideoOut:
        branch(Root, workConfig + QStringLiteral("VideoOut\\"), true);
        break;
    case wcVideoWriter:
        branch(Root, cfgKeyVideoWriter, true);
        break;
    case wcAudioSource:
        branch(Root, cfgKeyAudioSource, true);
        break;
    case wcBackupServer:
        branch(Root, cfgKeyBackupServer, true);
        break;
    case wcDBFileSys:
        branch(Root, cfgKeyDBFileSys, true);
        break;
    case wcImageServer:
        branch(Root, cfgKeyImageServer, true);
        break;
    case wcJPGImageServer:
        branch(Root, cfgKeyJPGImageServer, true);
        break;
    case wcKernel:
        branch(Root, cfgKeyKernel, true);
        break;
    case wcMessenger:
        branch(Root, cfgKeyMessenger, true);
        break;
    case wcVideoSource:
        branch(Root, cfgKeyVideoSource, true);
        break;
    case wcComplete:
        branch(Root, cfgKeyGlobal, true);
        break;
    case wcUserProgramSettings:
        // This case always reads HKEY_CURRENT_USER, whatever Root is.
        branch(HKEY_CURRENT_USER, cfgKeyGlobal, true);
        break;
    case wcCommon:
        // wcCommon and wcAdvanced export only the key's own values, without subkeys.
        branch(Root, workConfig, false);
        break;
    case wcAdvanced:
        branch(Root, cfgKeyKernel, false);
        break;
    case wcLastChanges:
        return false;
    case wcRemote:
        // wcRemote exports both branches, then returns false.
        branch(Root, cfgKeyKernel, false);
        branch(Root, cfgKeyJPGImageServer, false);
        return false;
    case wcCamsSmall:
        for (int n = 1; n <= 32; ++n)
            branch(Root, camera(n), true);
        break;
    default:
        break;
    }
    return !ExportList->isEmpty();
}

// --- import -------------------------------------------------------------------

bool TRegistryHandler::importSection(const QString& header, const QString& target, const QString& firstHeader,
                                     QString* path)
{
    // Takes the header text after "[" with every "]" removed; the part before the first "\" is the
    // root and is left out of the key path.
    QString body = header.mid(1);
    body.remove(QLatin1Char(']'));
    const auto slash = body.indexOf(QLatin1Char('\\'));
    // A header of one part names no root: the part is the key.
    if (const QString why = refusedHeaderPath(slash < 0 ? body : body.mid(slash + 1)); !why.isEmpty()) {
        // A refused header only skips its own section; the caller goes on.
        error(QStringLiteral("Section %1 refused: %2").arg(header.left(300), why));
        return false;
    }
    QString s;
    if (!target.isEmpty()) {
        // Sections are placed relative to the first one, the exported key:
        // its values go into the target, its subkeys below it.
        const QString placed = withoutTrailingSeparator(body);
        // Example, with target "T\" and first header "R\A\B": "[R\A\B]" goes to "T\", "[R\A\B\C]"
        // goes to "T\C", and "[R\X]" is refused.
        if (placed.compare(firstHeader, Qt::CaseInsensitive) == 0)
            s.clear();
        else if (placed.startsWith(firstHeader + QLatin1Char('\\'), Qt::CaseInsensitive))
            s = placed.mid(firstHeader.size() + 1);
        else {
            error(QStringLiteral("Section %1 refused: it does not lie below %2").arg(header.left(300), firstHeader));
            return false;
        }
        s.prepend(target);
    } else {
        s = slash < 0 ? body : body.mid(slash + 1);
    }
    // Then the token becomes cfgKeyGlobal again, a leading "\" is added and the forward
    // replacement is applied, as in exportPath.
    s.replace(QLatin1String(GlobalToken), cfgKeyGlobal, Qt::CaseInsensitive);
    if (!s.startsWith(QLatin1Char('\\')))
        s.prepend(QLatin1Char('\\'));
    if (!fReplaceWith.isEmpty())
        s = replaceFirst(s, fReplaceSearch, fReplaceWith);
    *path = s;
    return true;
}

bool TRegistryHandler::ImportConfiguration(const QStringList* FromList, HKEY TargetRoot, QString AlternativeTarget)
{
    if (!FromList)
        return false;
    qsizetype next = 0;
    // Feeds the list to ImportLines line by line. The result tells only that a list was given; the
    // outcome of the import reaches the owner through its callbacks.
    ImportLines(
        [&](QString* line, QString*) {
            if (next >= FromList->size())
                return false;
            *line = FromList->at(next++);
            return true;
        },
        TargetRoot, std::move(AlternativeTarget));
    return true;
}

bool TRegistryHandler::ImportLines(const TImportSource& Source, HKEY TargetRoot, QString AlternativeTarget)
{
    if (!Source)
        return false;
    // A target gets a trailing "\", so importSection can append the relative path directly.
    if (!AlternativeTarget.isEmpty() && !AlternativeTarget.endsWith(QLatin1Char('\\')))
        AlternativeTarget += QLatin1Char('\\');

    // One transaction for the whole import, synced once when it commits: a
    // crash keeps all of it or nothing, a refused import nothing, and a
    // commit that fails is told value by value (a section without values by
    // its key), the first MaxToldUnsaved of them by name.
    std::unique_ptr<registry::WriteBatch> batch;
    struct Unsaved {
        QString key;
        QString value;
        bool keyOnly = true;
    };
    // Caps the per-name reports after a failed commit; the rest are counted in untold.
    constexpr std::size_t MaxToldUnsaved = 1000;
    std::vector<Unsaved> unsaved;
    qsizetype untold = 0;
    bool inSection = false;
    bool sectionTold = false;
    bool sectionHasValue = false;
    // Recorded export lines beyond this size belong to this import and are removed when nothing is
    // kept.
    const qsizetype recordedBefore = RegExportList.size();

    QString refusal;
    qsizetype refusedAt = -1;
    // Each refusal is followed by leaving the loop; -1 marks a refusal tied to no line.
    const auto refuse = [&](qsizetype at, const QString& why) {
        refusedAt = at;
        refusal = why;
    };
    const auto valueTooLarge = [&](const QString& name, qsizetype bytes) {
        return QStringLiteral("value \"%1\" holds %2 bytes, more than the %3 an import takes")
            .arg(name.left(100))
            .arg(bytes)
            .arg(MaxImportValueBytes);
    };

    QString firstHeader;
    bool firstSeen = false;
    QString line;
    QString failure;
    // index counts lines as the source gives them, from 0 and blank lines included; messages show
    // it plus 1.
    for (qsizetype index = 0;; ++index) {
        failure.clear();
        // A false with a failure text refuses the import; a false without one is the normal end.
        if (!Source(&line, &failure)) {
            if (!failure.isEmpty())
                refuse(index, failure);
            break;
        }
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Only with a target: the first header, even a refused one, becomes the base that
            // later sections are placed under.
            if (!AlternativeTarget.isEmpty() && !firstSeen) {
                firstSeen = true;
                firstHeader = line.mid(1);
                firstHeader.remove(QLatin1Char(']'));
                firstHeader = withoutTrailingSeparator(firstHeader);
            }
            QString path;
            // The previous key is closed before the new header is checked, so values under a
            // refused header find no open key and are reported as write failures.
            m_key.reset();
            fKeyOpen = false;
            fCurrentKey.clear();
            inSection = false;
            if (!importSection(line, AlternativeTarget, firstHeader, &path))
                continue;
            // Counts non-empty parts; a path that lies too deep refuses the whole import.
            if (path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).size() > registry::MaxKeyDepth) {
                refuse(index,
                       QStringLiteral("key \"%1\" would lie more than %2 levels deep")
                           .arg(path.left(300))
                           .arg(registry::MaxKeyDepth));
                break;
            }
            // OpenReg returns false for a root that is already open, so fRegistry is tested
            // instead of its result.
            OpenReg(TargetRoot);
            if (!fRegistry) {
                // Only the lock keeps a root from opening.
                refuse(-1,
                       QStringLiteral("the registry lock \"REGSYNC\" was not obtained within %1 ms").arg(fSyncTimeout));
                break;
            }
            // Begun once the root is open (and "REGSYNC" held, where asked
            // for), so that the keys made below join it too.
            if (!batch)
                batch = std::make_unique<registry::WriteBatch>(TargetRoot);
            if (OpenKey(path, true)) {
                inSection = true;
                sectionHasValue = false;
                // A section is told by name while fewer than MaxToldUnsaved entries exist;
                // otherwise it is counted once in untold, in place of its first value.
                sectionTold = unsaved.size() < MaxToldUnsaved;
                if (sectionTold)
                    unsaved.push_back({path, {}, true});
                else
                    ++untold; // its first value, when it has one
            }
            continue;
        }
        // Lines without "=", and lines with nothing after it, are skipped.
        const auto eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq);
        const QString v = line.mid(eq + 1);
        if (v.isEmpty())
            continue;
        const auto unreadable = [&](const QString& why) {
            // Unreadable numbers are told only through m_onUnreadableNumber; the value is still
            // written, as 0.
            if (m_onUnreadableNumber)
                m_onUnreadableNumber(index, QStringLiteral("value \"%1\": %2").arg(name.left(100), why));
        };
        bool ok = false;
        if (v.startsWith(QLatin1Char('"'))) {
            // The first and last characters are taken as quotes. The size estimate counts UTF-16
            // units plus a terminator, 2 bytes each: 10 characters make 22 bytes.
            const QString text = v.mid(1, v.size() - 2);
            if (const qsizetype bytes = (text.size() + 1) * 2; bytes > MaxImportValueBytes) {
                refuse(index, valueTooLarge(name, bytes));
                break;
            }
            ok = WriteStr(name, text);
        } else if (v.startsWith(QLatin1String("dword:"))) {
            bool isNumber = false;
            // Up to 64 bits are read, and WriteInt stores the low 32, so "dword:FFFFFFFFFFFFFFFF"
            // is stored as -1.
            const auto n = v.mid(6).toULongLong(&isNumber, 16);
            if (!isNumber)
                unreadable(
                    QStringLiteral("\"%1\" is no hexadecimal number of 64 bits; 0 is written").arg(v.mid(6, 40)));
            ok = WriteInt(name, isNumber ? std::int64_t(n) : 0);
        } else if (v.startsWith(QLatin1String("float:"))) {
            bool isNumber = false;
            const double d = numberLocale().toDouble(v.mid(6), &isNumber);
            if (!isNumber)
                unreadable(QStringLiteral("\"%1\" is no number; 0 is written").arg(v.mid(6, 40)));
            ok = WriteFloat(name, isNumber ? d : 0.0);
        } else if (v.startsWith(QLatin1String("hex:"))) {
            const QStringView digits = QStringView(v).mid(4);
            // The size limit is tested before parsing, so an oversized text is never converted.
            if (digits.size() / 2 > MaxImportValueBytes) {
                refuse(index, valueTooLarge(name, digits.size() / 2));
                break;
            }
            QByteArray bytes;
            bytes.reserve(digits.size() / 2);
            qsizetype badPairs = 0;
            qsizetype firstBad = -1;
            // Example: digits "0AZZ1" give bytes 0x0A and 0x00, report byte 2 ("ZZ") and leave out
            // the odd last "1".
            for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
                const int high = hexDigit(digits[i]);
                const int low = hexDigit(digits[i + 1]);
                if (high < 0 || low < 0) {
                    if (badPairs++ == 0)
                        firstBad = i;
                }
                bytes.append(char(high < 0 || low < 0 ? 0 : high * 16 + low));
            }
            if (badPairs == 1)
                unreadable(QStringLiteral("byte %1 (\"%2\") is no hexadecimal pair; 00 is written for it")
                               .arg(firstBad / 2 + 1)
                               .arg(digits.mid(firstBad, 2)));
            else if (badPairs > 1)
                unreadable(
                    QStringLiteral("byte %1 (\"%2\") and %3 more are no hexadecimal pairs; 00 is written for each")
                        .arg(firstBad / 2 + 1)
                        .arg(digits.mid(firstBad, 2))
                        .arg(badPairs - 1));
            if (digits.size() % 2 != 0)
                unreadable(QStringLiteral("an odd number of hexadecimal digits; the last one is left out"));
            ok = WriteBin(name, bytes.constData(), int(bytes.size()));
        } else {
            continue;
        }
        if (!ok || !inSection)
            continue;
        // Tracks names for a failed commit. A told section's first value fills its key-only entry,
        // later values get entries of their own up to the cap, and the rest only raise untold; a
        // value outside an open section is not tracked.
        const bool firstValue = !std::exchange(sectionHasValue, true);
        if (!sectionTold) {
            if (!firstValue)
                ++untold;
        } else if (unsaved.back().keyOnly) {
            unsaved.back().value = name;
            unsaved.back().keyOnly = false;
        } else if (unsaved.size() < MaxToldUnsaved) {
            unsaved.push_back({fCurrentKey, name, false});
        } else {
            ++untold;
        }
    }
    if (!refusal.isEmpty()) {
        // Dropping the uncommitted batch discards everything the import wrote.
        batch.reset(); // rolled back
        while (RegExportList.size() > recordedBefore)
            RegExportList.removeLast();
        CloseReg();
        // With m_onImportRefused set, the refusal goes there instead of to fOnError; refusedAt -1
        // means no line.
        if (m_onImportRefused)
            m_onImportRefused(refusedAt, refusal);
        else if (refusedAt >= 0)
            error(QStringLiteral("Import refused at line %1, nothing is written: %2").arg(refusedAt + 1).arg(refusal));
        else
            error(QStringLiteral("Import refused, nothing is written: %1").arg(refusal));
        return false;
    }
    // No batch means no section was opened, which counts as kept.
    const bool kept = !batch || !batch->Active() || batch->Commit();
    if (!kept) {
        // Without a commit, each told key and value is reported with the batch's error, then one
        // message covers the untold rest.
        for (const Unsaved& u : unsaved) {
            if (u.keyOnly)
                error(QStringLiteral("Cannot create key \"%1\": %2").arg(u.key, batch->Error()));
            else
                error(QStringLiteral("Cannot write value \"%1\" in \"%2\": %3").arg(u.value, u.key, batch->Error()));
        }
        if (untold > 0)
            error(QStringLiteral("%1 more keys and values were not written: %2").arg(untold).arg(batch->Error()));
        // Nothing was kept, so nothing is recorded.
        while (RegExportList.size() > recordedBefore)
            RegExportList.removeLast();
    }
    // The batch is ended before CloseReg flushes the root and releases the lock.
    batch.reset();
    CloseReg();
    return kept;
}

bool TRegistryHandler::IsEven(HKEY SourceRoot, QString SourceKey, HKEY TargetRoot, QString TargetKey)
{
    if (!SourceKey.endsWith(QLatin1Char('\\')))
        SourceKey += QLatin1Char('\\');
    if (!TargetKey.endsWith(QLatin1Char('\\')))
        TargetKey += QLatin1Char('\\');
    QStringList source;
    QStringList target;
    // Both branches are exported without headers, values and subkeys included, and compared as
    // text. Different roots and paths can therefore still be even, while the order of listed names
    // counts.
    ExportRegistryBranch(SourceRoot, SourceKey, &source, false, true);
    ExportRegistryBranch(TargetRoot, TargetKey, &target, false, true);
    return source.join(QLatin1Char('\n')) == target.join(QLatin1Char('\n'));
}
