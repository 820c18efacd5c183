#pragma once

#include <string_view>

namespace qv::platformTexts {

// The shell's texts that name this computer or its desktop, in the words of a Linux desktop.
inline constexpr std::string_view makingKeepsakes = "Making keepsakes on this computer\u2026";

// The photo-library import: Linux has no photo library, so its command picks image files.
inline constexpr std::string_view importPhotosItem = "Import Photos\u2026";
inline constexpr std::string_view importPhotosTitle = "Import Photos";
inline constexpr std::string_view importedPhotosAlbum = "Imported Photos";

inline constexpr std::string_view chooseFolderMessage =
    "Choose a folder, then select the photos allowed on your shelf. Quorvel skips subfolders and "
    "shortcuts. Photos stay on this computer.";
inline constexpr std::string_view noReadablePhotosInformative =
    "Choose a folder containing JPEG, PNG, HEIC, TIFF or WebP photos stored on this computer.";
inline constexpr std::string_view signInInformative =
    "This folder is private. Quorvel will open Google in your browser with read-only Drive access "
    "and store tokens in your login keyring.";

// The album commands.
inline constexpr std::string_view saveShelfMessage = "Save this shelf on this computer?";
inline constexpr std::string_view forgetShelfInformative =
    "Quorvel will forget its selection and pins. Your original files, saved memories and received "
    "gifts stay on this computer.";

}  // namespace qv::platformTexts
