#pragma once

// The C++ interface of the test calculator, reached through queryInterface.
class ICalculator
{
public:
    virtual ~ICalculator() = default;
    virtual double add(double amount) = 0;
    virtual double value() const = 0;
};
