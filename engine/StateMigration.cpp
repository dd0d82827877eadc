/*
 * Each migration step only appends missing parameter children or rewrites the room child's value,
 * so a present value is never overwritten except by the room remaps. migrateState compares the
 * stored version against each step's bound in ascending order. A missing version attribute reads
 * as 0 and runs every step. dropNonFiniteParameterValues then turns each known parameter's value
 * text into a number, or removes the child when that number would not be a finite float.
 */
#include "engine/StateMigration.h"

#include "engine/NumberText.h"
#include "engine/ParameterIds.h"

#include <cfloat>
#include <cmath>

namespace StateMigration
{
namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idAttribute ("id");
const juce::Identifier valueAttribute ("value");

// A remap reads the whole number at the start of the stored text.
int readWholeNumber (const juce::var& value)
{
    // getIntValue takes only the leading whole number, so "2.7" gives 2 and text with no leading
    // digits gives 0.
    return value.toString().getIntValue();
}

void appendParameter (juce::ValueTree& state, const juce::String& parameterId, const juce::var& value)
{
    juce::ValueTree child (paramType);
    child.setProperty (idAttribute, parameterId, nullptr);
    child.setProperty (valueAttribute, value, nullptr);
    state.appendChild (child, nullptr);
}

bool isParameterId (const juce::String& text)
{
    for (const auto* id : ParameterIds::layoutOrder)
        if (text == id)
            return true;

    return false;
}

void migrateRoomBefore301 (juce::ValueTree& state)
{
    const juce::Identifier rootRoomAttribute (ParameterIds::roomMode);

    if (auto child = findStateParameter (state, ParameterIds::roomMode); child.isValid())
    {
        // The child's value is replaced in place, keeping its position and any other attributes.
        child.setProperty (valueAttribute, remapRoomBefore301 (readWholeNumber (child[valueAttribute])), nullptr);
    }
    else if (state.hasProperty (rootRoomAttribute))
    {
        // The oldest states kept the room on the root. It moves into a parameter child, where
        // the later renumbering and the parameter tree find it.
        const int remapped = remapRoomBefore301 (readWholeNumber (state[rootRoomAttribute]));
        state.removeProperty (rootRoomAttribute, nullptr);
        // The remapped room is appended as a number, so dropNonFiniteParameterValues later skips
        // it as a non-string.
        appendParameter (state, ParameterIds::roomMode, remapped);
    }
    else
    {
        // With no room stored at all, the default uses the pre-301 numbering, so a later
        // migrateRoomBefore602 maps it again: 5 becomes 1.
        ensureStateParameter (state, ParameterIds::roomMode, 5.0f);
    }

    ensureStateParameter (state, ParameterIds::spaceEnabled, 0.0f);
}

void migrateRoomBefore602 (juce::ValueTree& state)
{
    if (auto child = findStateParameter (state, ParameterIds::roomMode); child.isValid())
        child.setProperty (valueAttribute, remapRoomBefore602 (readWholeNumber (child[valueAttribute])), nullptr);
}
} // namespace

int remapRoomBefore301 (int oldIndex) noexcept
{
    switch (oldIndex)
    {
        // Every index other than 1 and 2, negative ones included, falls to room 0.
        case 1: return 5;
        case 2: return 6;
        default: return 0;
    }
}

int remapRoomBefore602 (int oldIndex) noexcept
{
    // Worked example: 0 and 1 give 0, 2 to 5 give 1, and 6 or more give 2, so a pre-301 value of 2
    // goes to 6 and then to 2.
    if (oldIndex <= 1)
        return 0;

    return oldIndex <= 5 ? 1 : 2;
}

juce::ValueTree findStateParameter (const juce::ValueTree& state, const juce::String& parameterId)
{
    // Only direct children are searched, and the id must match exactly, case included.
    for (const auto& child : state)
        if (child[idAttribute].toString() == parameterId)
            return child;

    return {};
}

void ensureStateParameter (juce::ValueTree& state, const juce::String& parameterId, float value)
{
    if (! findStateParameter (state, parameterId).isValid())
        appendParameter (state, parameterId, static_cast<double> (value));
}

void migrateState (juce::ValueTree& state, int storedVersion)
{
    namespace id = ParameterIds;

    // This must run before the 602 step, which remaps the indices this step produces.
    if (storedVersion < 301)
        migrateRoomBefore301 (state);

    if (storedVersion < 400)
    {
        ensureStateParameter (state, id::color, 10.0f);
        ensureStateParameter (state, id::colorType, 1.0f);
        ensureStateParameter (state, id::glue, 15.0f);
    }

    if (storedVersion < 500)
    {
        ensureStateParameter (state, id::lowCutMode, 1.0f);
        ensureStateParameter (state, id::compressEnabled, 1.0f);
        ensureStateParameter (state, id::eqEnabled, 1.0f);
        ensureStateParameter (state, id::densityEnabled, 1.0f);
    }

    if (storedVersion < 503)
        ensureStateParameter (state, id::microShiftMode, 1.0f);

    if (storedVersion < 506)
    {
        ensureStateParameter (state, id::broadcastFit, 0.0f);
        ensureStateParameter (state, id::broadcastFitProfile, 0.0f);
    }

    if (storedVersion < 507)
    {
        ensureStateParameter (state, id::roomTilt, 0.0f);
        ensureStateParameter (state, id::ceiling, -0.3f);
    }

    if (storedVersion < 508)
        ensureStateParameter (state, id::widthTilt, 0.0f);

    if (storedVersion < 602)
        migrateRoomBefore602 (state);

    if (storedVersion < 606)
        ensureStateParameter (state, id::autoLevel, 0.0f);

    if (storedVersion < 704)
        ensureStateParameter (state, id::gate, 0.0f);
}

void dropNonFiniteParameterValues (juce::ValueTree& state)
{
    // The loop runs backwards because removeChild shifts the indices of every later child.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);
        // Children without a value or with an unknown id are left untouched for the parameter tree
        // to ignore.
        if (! child.hasProperty (valueAttribute) || ! isParameterId (child[idAttribute].toString()))
            continue;

        // Text as it comes from the block; values the migration set are numbers already, and a
        // binary value reads as 0 in the parameter tree without any parsing.
        const auto& stored = child[valueAttribute];
        if (! stored.isString())
            continue;

        // Read as the parameter tree would read the text: a double, later narrowed to float.
        const double value = NumberText::read (stored.toString());
        // The FLT_MAX bound catches values that are finite as doubles but overflow on narrowing,
        // so "1e39" is removed while "3e38" is kept.
        if (! std::isfinite (value) || std::abs (value) > static_cast<double> (FLT_MAX))
            state.removeChild (i, nullptr);
        else
            child.setProperty (valueAttribute, value, nullptr);
    }
}
} // namespace StateMigration
