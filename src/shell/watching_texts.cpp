// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/watching_texts.h"

#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"

namespace {

// `count` of a unit: the singular text for one, else the plural format with its "%d".
std::string Count(std::uint32_t count, UINT one, UINT many) {
    // Zero takes the plural form too, so an interval of 0 seconds is still put into words.
    if (count == 1) {
        return LoadString(one);
    }
    std::string text = LoadString(many);
    // Only the first "%d" is replaced; a text without one is returned as it stands.
    if (const std::size_t at = text.find("%d"); at != std::string::npos) {
        text.replace(at, 2, std::to_string(count));
    }
    return text;
}

// "%s" of `format` filled with `value`.
std::string Fill(std::string format, const std::string& value) {
    if (const std::size_t at = format.find("%s"); at != std::string::npos) {
        format.replace(at, 2, value);
    }
    return format;
}

}  // namespace

std::string IntervalText(std::uint32_t seconds) {
    // 150 seconds split into 2 minutes and a rest of 30; 45 seconds give 0 minutes, and then only
    // the seconds are named.
    const std::uint32_t minutes = seconds / 60;
    const std::uint32_t rest = seconds % 60;
    if (minutes == 0) {
        return Count(rest, IDS_INTERVAL_ONE_SECOND, IDS_INTERVAL_SECONDS);
    }
    std::string text = Count(minutes, IDS_INTERVAL_ONE_MINUTE, IDS_INTERVAL_MINUTES);
    // Whole minutes stand alone: 300 seconds leave no rest, so no seconds part is added.
    if (rest != 0) {
        text += " " + Count(rest, IDS_INTERVAL_ONE_SECOND, IDS_INTERVAL_SECONDS);
    }
    return text;
}

std::string TrayNoticeText(const CSettings& settings) {
    // With automatic checking off the interval has no bearing, so this text is returned without
    // it.
    if (!settings.m_bAutoNotify) {
        return LoadString(IDS_TRAY_NOT_WATCHING);
    }
    return Fill(LoadString(IDS_KEEPS_WATCHING), IntervalText(settings.m_dwUpdateInterval));
}
