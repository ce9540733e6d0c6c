// Random changes to bytes mostly break a length, and the input then ends in a parser. This mutator changes one field or
// one record and keeps every length true. The wire format tells enough for that, so it needs no schema.

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <google/protobuf/unknown_field_set.h>

#include "harness/records.h"

// Provided by libFuzzer, which has no header for it. It changes the bytes in place and returns
// their new size, at most max_size.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

using google::protobuf::UnknownField;
using google::protobuf::UnknownFieldSet;
using HARNESS::RECORDS;

constexpr int MAX_FIELD_NUMBER = 18;
// Values at the edges of 8, 16, 32 and 64 bits, where a narrowing or a sum may wrap.
constexpr uint64_t BOUNDARIES[] = {255,       256,        65535,      65536,     1 << 24,        1 << 30,
                                   INT32_MAX, 1ULL << 31, UINT32_MAX, INT64_MAX, UINT64_MAX - 1, UINT64_MAX};

class MUTATOR {
public:
    explicit MUTATOR(unsigned seed) : m_random(seed) {}

    // The limit must not be 0, so callers check for an empty list first.
    size_t below(size_t limit) { return m_random() % limit; }

    // Needs at least one record. Of 24 draws, 4 change the list of records and 20 change the
    // inside of one.
    void mutate(RECORDS& records) {
        const auto chosen = records.begin() + below(records.size());
        // A copy, as it may be the chosen record itself; case 3 then doubles that record.
        const std::string other = records[below(records.size())];
        switch (below(24)) {
            case 0: records.insert(chosen, *chosen); break;
            case 1: records.erase(chosen); break;
            case 2: *chosen = other; break;
            case 3: *chosen += other; break;
            default: mutate_message(below(2) == 0 ? *chosen : record_at_random_byte(records));
        }
    }

private:
    /// Most records are tiny, but most fields lie in the few large ones.
    std::string& record_at_random_byte(RECORDS& records) {
        std::vector<double> weights;
        // The 1 gives an empty record a chance and keeps the sum above zero. Records of 0 and 99
        // bytes weigh 1 and 100.
        for (const std::string& record : records) weights.push_back(static_cast<double>(record.size()) + 1);
        return records[std::discrete_distribution<size_t>(weights.begin(), weights.end())(m_random)];
    }

    uint64_t number_near(uint64_t value) {
        switch (below(8)) {
            case 0: return value + 1;
            // Unsigned, so 0 wraps to UINT64_MAX.
            case 1: return value - 1;
            case 2: return BOUNDARIES[below(std::size(BOUNDARIES))];
            case 3: return below(256);
            case 4: return below(24);
            default: return below(6);
        }
    }

    void mutate_message(std::string& bytes) {
        UnknownFieldSet fields;
        // Bytes that don't parse are taken for plain data and go to libFuzzer, with room to grow
        // by 4. An empty string does parse, as a message without fields, and so gains one.
        if (!fields.ParseFromString(bytes)) {
            const size_t size = bytes.size();
            bytes.resize(size + 4);
            bytes.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(bytes.data()), size, bytes.size()));
            return;
        }
        if (fields.empty() || below(8) == 0) {
            add_field(fields);
        } else {
            mutate_field(fields, static_cast<int>(below(fields.field_count())));
        }
        // Nested messages were changed in place, so writing the outermost one computes every
        // enclosing length anew.
        fields.SerializeToString(&bytes);
    }

    void add_field(UnknownFieldSet& fields) {
        // Favours low numbers: the inner draw gives a limit from 1 to 18, so 1 is possible each
        // time but 18 in just one of 324 draws.
        const int number = 1 + static_cast<int>(below(1 + below(MAX_FIELD_NUMBER)));
        if (below(4) == 0) {
            // The new field is empty, so this call adds a field inside it. One in four goes
            // deeper, which ends the recursion soon.
            mutate_message(*fields.AddLengthDelimited(number));
        } else {
            fields.AddVarint(number, number_near(0));
        }
    }

    void mutate_field(UnknownFieldSet& fields, int index) {
        UnknownField& field = *fields.mutable_field(index);
        const size_t action = below(12);
        if (action == 0) {
            fields.DeleteSubrange(index, 1);
        } else if (action == 1) {
            // The field is copied first, because adding may move the array that it lies in.
            fields.AddField(UnknownField(field));
        } else if (field.type() == UnknownField::TYPE_VARINT) {
            field.set_varint(number_near(field.varint()));
        } else if (field.type() == UnknownField::TYPE_LENGTH_DELIMITED) {
            mutate_message(*field.mutable_length_delimited());
        }
    }

    std::minstd_rand m_random;
};

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
    MUTATOR mutator(seed);
    RECORDS records = HARNESS::split_records(std::string(data, data + size));
    // One input in 16 still gets plain byte changes, so that broken lengths are tried as well. The
    // test for empty comes first, as mutate needs a record.
    if (records.empty() || mutator.below(16) == 0) return LLVMFuzzerMutate(data, size, max_size);

    mutator.mutate(records);
    const std::string bytes = HARNESS::join_records(records);
    // The cut may fall inside the last record, which split_records then drops next time.
    const size_t new_size = std::min(bytes.size(), max_size);
    std::memcpy(data, bytes.data(), new_size);
    return new_size;
}
