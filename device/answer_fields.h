#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/booth_device.h"
#include "device/lcd_picture.h"

// How a trace reader shows a recorded answer: its fields as the device method of its command
// reads them, so the program's own readers and record parsers decode it and its own checks
// judge it. The methods are given arguments a booth accepts; a recorded answer stands whatever
// they are.
struct AnswerFields {
    // The fields as text; a picture the answer carried lands in lcd.
    using Decode = std::string (*)(CBoothDevice& device, std::unique_ptr<LcdPicture>& lcd);

    std::uint16_t code;
    // Nothing for a command whose answer carries no fields worth a line: only the exchange's
    // checks judge it.
    Decode decode;
};

// The command's row; nothing for a code outside the command table.
const AnswerFields* FindAnswerFields(std::uint16_t code);
