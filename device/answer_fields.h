#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/booth_device.h"
#include "device/lcd_picture.h"

// How a trace reader shows a recorded answer: its fields as the device reads its command's
// answer, so the program's own readers and record parsers decode it and its own checks judge
// it. The request is sent with parameters of no meaning; a recorded answer stands whatever they
// are. A command whose answer carries no fields worth a line (or a code the booth does not
// know) gets only the exchange's checks and an empty text; a picture the answer carried lands
// in lcd.
std::string AnswerFields(CBoothDevice& device, std::uint16_t code, int timeout, std::unique_ptr<LcdPicture>& lcd);
