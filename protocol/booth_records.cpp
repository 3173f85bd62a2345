/*
 * Converts the booth's fixed-size record blocks to record structs and back. Each record has one
 * Layout template that names its fields' offsets and widths. BlockReader and BlockWriter offer the
 * same member names, so Layout run on a reader fills the struct from a block, and run on a writer
 * fills a zero-filled block from the struct. All values are little-endian; ReadRecord and
 * WriteRecord drive the two directions and are instantiated here for each record type.
 */
#include "protocol/booth_records.h"

#include <bit>
#include <cstring>

namespace {

// One layout per record serves both directions: it names each field's offset and width, and
// the reader takes the field from the block while the writer puts it there.
class BlockReader {
public:
    // Holds no size, so the block must reach every offset the record's layout reads.
    explicit BlockReader(const std::uint8_t* block) : block_(block) {}

    // The field's own type decides the conversion, so one call fits fields of any integer type.
    template <class T>
    void U8(int at, T& value) const {
        value = static_cast<T>(block_[at]);
    }
    template <class T>
    void U16(int at, T& value) const {
        value = static_cast<T>(Word(at));
    }
    template <class T>
    void S16(int at, T& value) const {
        // The word is taken as signed before widening, so 0xFFFF reads as -1 rather than 65535.
        value = static_cast<std::int16_t>(Word(at));
    }
    template <class T>
    void U32(int at, T& value) const {
        value = static_cast<T>(Long(at));
    }
    // The four little-endian bytes are taken unchanged as the float's bit pattern.
    void F32(int at, float& value) const { value = std::bit_cast<float>(Long(at)); }
    // A word that means yes when it holds one value and no for any other.
    void Choice(int at, bool& value, std::uint16_t yes, std::uint16_t) const { value = Word(at) == yes; }
    // A text slot ends at its first 0 byte, or at the end of the slot.
    void Text(int at, int width, std::string& text) const {
        const std::uint8_t* start = block_ + at;
        const void* end = std::memchr(start, 0, static_cast<std::size_t>(width));
        // memchr finds no 0 byte in a full slot, and then the whole width is taken as the text.
        const auto length = end ? static_cast<const std::uint8_t*>(end) - start : width;
        text.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(length));
    }

private:
    // Low byte first: bytes 0x34 and 0x12 give 0x1234. Long places the second word above the
    // first.
    std::uint16_t Word(int at) const { return static_cast<std::uint16_t>(block_[at] | block_[at + 1] << 8); }
    std::uint32_t Long(int at) const {
        return static_cast<std::uint32_t>(Word(at)) | static_cast<std::uint32_t>(Word(at + 2)) << 16;
    }

    const std::uint8_t* block_;
};

class BlockWriter {
public:
    // The block starts as size zero bytes, so any gap between the fields a layout names is written
    // as 0.
    explicit BlockWriter(std::size_t size) : bytes_(size, 0) {}

    // at() throws std::out_of_range when a layout names an offset past the record's size.
    void U8(int at, unsigned value) { bytes_.at(at) = static_cast<std::uint8_t>(value); }
    void U16(int at, unsigned value) {
        U8(at, value);
        U8(at + 1, value >> 8);
    }
    // Stores the low 16 bits of the two's complement, so -1 becomes 0xFFFF, which the reader's S16
    // turns back into -1.
    void S16(int at, std::int32_t value) { U16(at, static_cast<std::uint16_t>(value)); }
    void U32(int at, std::uint32_t value) {
        U16(at, value);
        U16(at + 2, value >> 16);
    }
    // Signed fields are stored as their two's complement, so -1 becomes 0xFFFFFFFF.
    void U32(int at, std::int32_t value) { U32(at, static_cast<std::uint32_t>(value)); }
    void F32(int at, float value) { U32(at, std::bit_cast<std::uint32_t>(value)); }
    void Choice(int at, bool value, std::uint16_t yes, std::uint16_t no) { U16(at, value ? yes : no); }
    // The text cut to the slot, 0-filled behind it.
    void Text(int at, int width, const std::string& text) {
        // A text as long as the slot or longer fills it with no 0 byte, and the reader then takes
        // the whole slot. A 5-byte text in an 8-byte slot gets three 0 bytes after it.
        for (int i = 0; i < width; ++i) U8(at + i, i < static_cast<int>(text.size()) ? text[i] : 0);
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

constexpr int kSlot = booth::kTextSlot;

// Arrays use fixed strides. Lamp group g's hours and cycles sit 4 times g past their bases. Each
// dimmer step holds the front word, with the rear word 2 bytes later. Each FL lamp's four floats
// and each tungsten lamp's three follow at 4-byte steps from that lamp's own base.
template <class Block>
void Layout(Block& b, LampTestResults& r) {
    namespace at = booth::lamp_test_results;
    b.U32(at::kRevision, r.revision);
    b.U32(at::kTestTime, r.testTime);
    b.U32(at::kSerialNumber, r.serialNumber);
    b.U32(at::kCalibrationTime, r.calibrationTime);
    b.U32(at::kPowerModuleSerial, r.powerModuleSerial);
    b.U8(at::kAttenuator, r.attenuatorIndex);
    b.U8(at::kFilter, r.filterIndex);
    b.U16(at::kLineVoltage, r.lineVoltage);
    for (int g = 0; g < kLampGroups; ++g) {
        b.F32(at::kHours + 4 * g, r.operatingHours[g]);
        b.U32(at::kCycles + 4 * g, r.operatingCycles[g]);
    }
    for (int k = 0; k < kFlLamps; ++k) {
        for (int s = 0; s < kDimSteps; ++s) {
            const int step = at::kDimmer + at::kDimmerLampStride * k + at::kDimmerStepStride * s;
            b.U16(step, r.dimmerCharacteristic[k][s].front);
            b.U16(step + 2, r.dimmerCharacteristic[k][s].rear);
        }
        const int fl = at::kFlProperties + at::kFlPropertiesStride * k;
        b.F32(fl, r.flLampProperties[k].brightnessFront);
        b.F32(fl + 4, r.flLampProperties[k].brightnessRear);
        b.F32(fl + 8, r.flLampProperties[k].percentFront);
        b.F32(fl + 12, r.flLampProperties[k].percentRear);
    }
    for (int t = 0; t < kTungstenLamps; ++t) {
        const int lamp = at::kTungstenProperties + at::kTungstenPropertiesStride * t;
        b.F32(lamp, r.tungstenLampProperties[t].brightness);
        b.F32(lamp + 4, r.tungstenLampProperties[t].relativePower);
        b.F32(lamp + 8, r.tungstenLampProperties[t].power);
    }
}

template <class Block>
void Layout(Block& b, OwnerRecord& r) {
    // Six text slots lie back to back from offset 0, each kSlot wide, in the order listed.
    int at = 0;
    for (std::string* text : {&r.companyName, &r.department, &r.location, &r.brand, &r.remarks, &r.sixthText}) {
        b.Text(at, kSlot, *text);
        at += kSlot;
    }
}

template <class Block>
void Layout(Block& b, UserSettings& r) {
    namespace at = booth::user_settings;
    b.S16(at::kCurrentOperator, r.currentOperator);
    b.S16(at::kCurrentProfile, r.currentProfile);
    // Here 1 means yes and 0 means no. The writer stores 0 for a false choice, and the reader
    // takes any word but 1 as false.
    b.Choice(at::kChinese, r.chinese, 1, 0);
    b.Choice(at::kUvAuto, r.uvAuto, 1, 0);
}

template <class Block>
void Layout(Block& b, SystemSettings& r) {
    namespace at = booth::system_settings;
    b.U16(at::kAutoDlUv, r.autoDlUv);
    b.U16(at::kDimControlMode, r.dimControlMode);
    b.U16(at::kFilter, r.filter);
    b.U16(at::kAttenuator, r.attenuator);
}

template <class Block>
void Layout(Block& b, LampCodes& r) {
    // Position i's code sits in slot i, at kSlot times i.
    for (int i = 0; i < kLampPositions; ++i) b.Text(kSlot * i, kSlot, r.codes[i]);
}

template <class Block>
void Layout(Block& b, OperatorRecord& r) {
    namespace at = booth::operator_record;
    b.U16(at::kIndex, r.index);
    b.Text(at::kName, kSlot, r.name);
    b.Text(at::kAlias, kSlot, r.alias);
    // Inverted: the word 0 means male, and the writer stores 1 for any other gender.
    b.Choice(at::kGender, r.isMale, 0, 1);
    b.S16(at::kYearOfBirth, r.yearOfBirth);
    b.S16(at::kFm100Score, r.fm100Score);
    b.S16(at::kIshiharaScore, r.ishiharaScore);
    b.S16(at::kOptionalScore1, r.optionalScore1);
    b.S16(at::kOptionalScore2, r.optionalScore2);
}

template <class Block>
void Layout(Block& b, ProfileRecord& r) {
    namespace at = booth::profile_record;
    b.U16(at::kIndex, r.index);
    b.Text(at::kName, kSlot, r.name);
    // Groups A and B share a length: A's bytes step by 1 and B's signed words by 2 from their
    // bases. Groups C, D and E below work the same way.
    for (int i = 0; i < at::kGroupALength; ++i) {
        b.U8(at::kGroupA + i, r.groupA[i]);
        b.S16(at::kGroupB + 2 * i, r.groupB[i]);
    }
    for (int i = 0; i < at::kGroupCdeLength; ++i) {
        b.U8(at::kGroupC + i, r.groupC[i]);
        b.U8(at::kGroupD + i, r.groupD[i]);
        b.U16(at::kGroupE + 2 * i, r.groupE[i]);
    }
    for (int i = 0; i < at::kGroupFLength; ++i) b.U32(at::kGroupF + 4 * i, r.groupF[i]);
    for (int i = 0; i < booth::kFlSettings; ++i) b.U32(at::kLux + 4 * i, r.luxSettings[i]);
}

// Only these three words mean their choice when they are 1; the booth writes 2 for the alternative.
template <class Block>
void Layout(Block& b, UserSettingsFields& r) {
    namespace at = booth::user_settings_block;
    b.Text(at::kText, at::kTextLength, r.text);
    b.Choice(at::kUvAuto, r.uvAuto, 1, 2);
    b.Choice(at::kLuxMode, r.luxMode, 1, 2);
    b.Choice(at::kChinese, r.chinese, 1, 2);
    for (int i = 0; i < booth::kFlSettings; ++i) {
        b.F32(at::kVolts + 4 * i, r.voltSettings[i]);
        b.U32(at::kLux + 4 * i, r.luxSettings[i]);
    }
}

}  // namespace

// Fields the layout does not name keep whatever the record's default construction gives them.
template <class Record>
Record ReadRecord(const std::uint8_t* block) {
    Record record;
    BlockReader reader(block);
    Layout(reader, record);
    return record;
}

// Takes the record by value because Layout needs a non-const reference, even though here it only
// copies the fields into the block. The block is Record::kSize bytes.
template <class Record>
std::vector<std::uint8_t> WriteRecord(Record record) {
    BlockWriter writer(Record::kSize);
    Layout(writer, record);
    // Moving the writer's vector out avoids copying the block.
    return std::move(writer.bytes());
}

// The templates are defined only in this file, so other files can read and write only the record
// types instantiated below.
template LampTestResults ReadRecord<LampTestResults>(const std::uint8_t*);
template std::vector<std::uint8_t> WriteRecord<LampTestResults>(LampTestResults);
template OwnerRecord ReadRecord<OwnerRecord>(const std::uint8_t*);
template std::vector<std::uint8_t> WriteRecord<OwnerRecord>(OwnerRecord);
template UserSettings ReadRecord<UserSettings>(const std::uint8_t*);
template std::vector<std::uint8_t> WriteRecord<UserSettings>(UserSettings);
template SystemSettings ReadRecord<SystemSettings>(const std::uint8_t*);
template std::vector<std::uint8_t> WriteRecord<SystemSettings>(SystemSettings);
template LampCodes ReadRecord<LampCodes>(const std::uint8_t*);
template std::vector<std::uint8_t> WriteRecord<LampCodes>(LampCodes);
template OperatorRecord ReadRecord<OperatorRecord>(const std::uint8_t*);
template std::vector<std::uint8_t> WriteRecord<OperatorRecord>(OperatorRecord);
template ProfileRecord ReadRecord<ProfileRecord>(const std::uint8_t*);
template std::vector<std::uint8_t> WriteRecord<ProfileRecord>(ProfileRecord);
template UserSettingsFields ReadRecord<UserSettingsFields>(const std::uint8_t*);
template std::vector<std::uint8_t> WriteRecord<UserSettingsFields>(UserSettingsFields);
