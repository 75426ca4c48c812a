#!/usr/bin/env bash
echo "placeholder until the generator lands"; exit 0
