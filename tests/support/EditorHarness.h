#pragma once

#include <gtest/gtest.h>

#include "editor/QuellbrookTarnwickAudioProcessorEditor.h"
#include "editor/TarnwickPresetPanel.h"
#include "engine/QuellbrookTarnwickAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// A processor and its editor in a temporary home (so user presets and the settings file never
// touch the real ones), with the editor's timer stopped: tests tick it by hand, one deterministic
// tick at a time. The editor's children are reached by their child index, which is fixed by the
// layout table.
class EditorHarness
{
public:
    // Child indices in the editor (the order of the layout table).
    enum Child
    {
        compressKnob = 1, makeupKnob = 2, gateKnob = 3, gateLabel = 4, gateIndicatorChild = 5,
        roomTiltDisplayChild = 13, widthTiltDisplayChild = 14,
        presetBoxChild = 19, modifiedMarker = 20, previousButton = 21, nextButton = 22, saveAsButton = 23,
        deleteButton = 24, compareA = 25, compareB = 26, scaleBoxChild = 27, oversampling2x = 28,
        oversampling4x = 29, glueMeterChild = 62, inputMeterChild = 63, reductionMeterChild = 64,
        outputMeterChild = 65, firstAfterTable = 66
    };

    // Without an editor at first, when a test prepares presets or parameters before opening it.
    explicit EditorHarness (bool open = true)
    {
        if (open)
            openEditor();
    }

    ~EditorHarness()
    {
        closeEditor();
        // Posted calls that outlived the editor run now, while the processor still exists.
        MessagePump::deliverPending();
    }

    void openEditor()
    {
        editor = std::make_unique<QuellbrookTarnwickAudioProcessorEditor> (processor);
        editor->stopTimer();
    }

    void closeEditor() { editor.reset(); }

    void tick() { static_cast<juce::Timer&> (*editor).timerCallback(); }

    template <typename ComponentType>
    ComponentType& child (int index)
    {
        auto* component = dynamic_cast<ComponentType*> (editor->getChildComponent (index));
        if (component == nullptr)
            throw std::runtime_error ("no child of the expected type at index " + std::to_string (index));
        return *component;
    }

    juce::ComboBox& presetBox() { return child<juce::ComboBox> (presetBoxChild); }
    juce::Label& marker() { return child<juce::Label> (modifiedMarker); }
    juce::TextButton& button (int index) { return child<juce::TextButton> (index); }

    // A click as the button's own click handler sees it.
    void click (int index) { button (index).onClick(); }

    // The open (or closing) preset panel: the only child beyond the layout table.
    TarnwickPresetPanel* panel()
    {
        for (int i = firstAfterTable; i < editor->getNumChildComponents(); ++i)
            if (auto* p = dynamic_cast<TarnwickPresetPanel*> (editor->getChildComponent (i)))
                return p;
        return nullptr;
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    // Sets a parameter from a plain value, as a host or a knob would.
    void setPlain (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // The menu items of the preset box as "id:text", "---" for a separator and "#text" for a
    // section heading, in menu order. Reads the menu without opening it.
    juce::StringArray menuEntries()
    {
        juce::StringArray entries;
        for (juce::PopupMenu::MenuItemIterator it (*presetBox().getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                entries.add ("---");
            else if (item.isSectionHeader)
                entries.add ("#" + item.text);
            else
                entries.add (juce::String (item.itemID) + ":" + item.text);
        }
        return entries;
    }

    // Chooses an entry of the preset box as its open menu does, without opening one: the menu is
    // a copy of the box's list taken when it opens; choosing an entry posts the menu's result to
    // the box, which selects it (its change message, if any, follows later), and posts the item's
    // own action after that. Then runs everything posted.
    void chooseInMenu (int itemId)
    {
        std::function<void()> action;
        bool found = false;
        for (juce::PopupMenu::MenuItemIterator it (*presetBox().getRootMenu()); it.next();)
            if (it.getItem().itemID == itemId)
            {
                action = it.getItem().action;
                found = true;
            }
        if (! found)
            throw std::runtime_error ("no menu item " + std::to_string (itemId));

        juce::Component::SafePointer<juce::ComboBox> box (&presetBox());
        juce::MessageManager::callAsync ([box, itemId]
        {
            if (box != nullptr)
                box->setSelectedId (itemId);
        });
        if (action != nullptr)
            juce::MessageManager::callAsync (action);
        MessagePump::deliverPending();
    }

    TemporaryHome home;
    QuellbrookTarnwickAudioProcessor processor;
    std::unique_ptr<QuellbrookTarnwickAudioProcessorEditor> editor;
};
