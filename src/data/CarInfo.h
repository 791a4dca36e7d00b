#pragma once
// The car records the saved progress and the catalogue know: the five statistics, the axis a
// body leans about, and what the statistics arithmetic needs of a car (its id and statistics).
// The car component carries them; they live here so that data/ needs nothing of car/.

#include "platform/Fields.h"

#include <string>

// The five statistics of a car, all whole numbers.
struct CarInfo
{
    int MaxSpeed = 250;
    int Acceleration = 100;
    int Power = 100;
    int nitroTime = 3;
    int Mass = 1100;

    void Fields(FieldVisitor& v);
};

// Local axis of the car body about which it leans; stored as its number.
enum class BodyRotationAxis
{
    X = 0,
    Y = 1,
    Z = 2
};

// What the statistics arithmetic (GameHelper) reads and writes of a car: the id its saved keys
// begin with and its statistics. CarController is one, so GameHelper takes the car component
// itself without knowing it.
struct CarParameters
{
    CarInfo carInfo;
    std::string carId;
};
