/*
 * Resets static members across the app's classes so that state left by one test does not reach the
 * next in the same process. A static member added to these classes keeps its value between tests
 * until it is reset here too.
 */
#pragma once

#include "core/BookManager.h"
#include "core/BuildSettings.h"
#include "core/GameData.h"
#include "core/IGlobal.h"
#include "core/PhoneInfo.h"
#include "economy/MoneyChange.h"
#include "economy/ThemeManager.h"
#include "economy/UserData.h"
#include "engine/res/Resources.h"
#include "platform/PayManager.h"
#include "platform/SocialLoginSdk.h"
#include "ui/framework/UIAlert.h"

// Every process-wide value of the app back at its launch value, as a new run
// finds it; the asset folders are those of the test run.
inline void resetAppGlobals() {
    IGlobal::uuid.reset();
    IGlobal::countryCode.reset();
    IGlobal::languageCode.reset();
    IGlobal::versionCode = 0;
    IGlobal::keySign.reset();
    // The launch value comes from the build settings, as does the store key below, so neither is
    // simply emptied.
    IGlobal::projectType = BuildSettings::projectType;
    PhoneInfo::phoneInfoJsonStr.clear();
    PhoneInfo::phoneInfoData.reset();
    // A callback left in place could still refer to objects of a finished test.
    PayManager::payCallback = nullptr;
    PayManager::orderNumber.clear();
    PayManager::purchasePending = false;
    PayManager::currentShopItem.reset();
    PayManager::shopItemList.clear();
    PayManager::resetOrders();
    PayManager::storePublicKey = BuildSettings::storePublicKey;
    BookManager::books.clear();
    GameData::atlas1.reset();
    UserData::recharge = 0;
    UserData::takeFreeTicket = 0;
    UserData::consumeTicket = 0;
    MoneyChange::onRefused = nullptr;
    MoneyChange::resetSession();
    UIAlert::clearWaiting();
    ThemeManager::chapterFontSizeLevel = FontSizeLevel::MEDIUM;
    ThemeManager::themeColor = ThemeColor::BLACK;
    SocialLoginSdk::setCurrent(nullptr);
    // The environment is read again on each reset, which undoes roots set by a test.
    Resources::setRoots(Resources::rootsFromEnvironment());
}
