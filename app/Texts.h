#pragma once
// Built-in texts that the program shows or writes and no language file replaces.

inline constexpr const wchar_t* ProductTitle = L"Tarvik Trojan Remover v1.9.3";
inline constexpr const wchar_t* ApplicationTitleText = L"Tarvik Trojan Remover";

// The publisher's texts: the web address as shown, the addresses opened, and the notice line.
inline constexpr const wchar_t* PublisherWebAddress = L"www.quorvane.example";
inline constexpr const wchar_t* PublisherHomepageUrl = L"https://www.quorvane.example/";
inline constexpr const wchar_t* PublisherFacebookUrl = L"https://www.quorvane.example/social/facebook";
inline constexpr const wchar_t* PublisherTwitterUrl = L"https://www.quorvane.example/social/twitter";
inline constexpr const wchar_t* PublisherNotice = L"Copyright (c) 2016 Quorvane Software";
